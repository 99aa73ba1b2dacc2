#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A short text held by value: the formatting helpers below return one, so a field costs no heap.
struct short_text {
    char data[24];
    std::uint8_t size = 0;
    operator std::string_view() const { return {data, size}; }
    std::string_view view() const { return {data, size}; }
};

// "00" to "99": two digits at a time.
struct digit_pairs {
    char text[200];
    constexpr digit_pairs() : text{} {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
inline constexpr digit_pairs decimal_pairs;

// The writers behind the texts below: each puts its characters at `into` and returns the end.
// Callers make sure of the room (at most 21 characters for a number, or 16 plus its digits in a
// right-aligned field; 10 for a date, 5 for a time, 4 for a point).
//
// The short cases a report line is made of are written inline; the rest out of line.

// The bytes of `text`.
inline char* put_text(char* into, std::string_view text) {
    std::memcpy(into, text.data(), text.size());
    return into + text.size();
}
// The two digits of `value` (below 100).
inline char* put_pair(char* into, unsigned value) {
    std::memcpy(into, decimal_pairs.text + 2 * value, 2);
    return into + 2;
}
char* put_decimal_right_long(char* into, std::uint64_t n, unsigned width);
char* put_unsigned_long(char* into, std::uint64_t n);
// `n` in decimal with no blanks or zeros in front: the short numbers a record is mostly made of
// two digits at a time and inline, the rest out of line.
inline char* put_unsigned(char* into, std::uint64_t n) {
    if (n >= 100000) return put_unsigned_long(into, n);
    auto v = static_cast<unsigned>(n);
    if (v < 100) {
        if (v < 10) {
            *into = static_cast<char>('0' + v);
            return into + 1;
        }
        return put_pair(into, v);
    }
    if (v < 10000) {
        unsigned high = v / 100, low = v % 100;
        if (high < 10)
            *into++ = static_cast<char>('0' + high);
        else
            into = put_pair(into, high);
        return put_pair(into, low);
    }
    unsigned rest = v % 10000;
    *into = static_cast<char>('0' + v / 10000);
    put_pair(into + 1, rest / 100);
    return put_pair(into + 3, rest % 100);
}
// The same with a "-" in front of a negative number.
inline char* put_decimal(char* into, std::int64_t n) {
    auto magnitude = static_cast<std::uint64_t>(n);
    if (n < 0) {
        *into++ = '-';
        magnitude = 0 - magnitude;
    }
    return put_unsigned(into, magnitude);
}
// `n` (not negative) with zeros in front up to `width` digits (at most 16); a wider number
// takes the room it needs.
char* put_zero_padded(char* into, std::uint64_t n, unsigned width);
// `n` (not negative) right-aligned in `width`; a wider number overflows the field.
inline char* put_decimal_right(char* into, std::uint64_t n, unsigned width) {
    if (n >= 100000 || width > 16) return put_decimal_right_long(into, n, width);
    auto v = static_cast<unsigned>(n);
    unsigned count = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : 5;
    std::memcpy(into, "                ", 16);
    char* end = into + (width > count ? width : count);
    unsigned low = v % 100;
    unsigned middle = v / 100 % 100;
    if (count >= 2)
        put_pair(end - 2, low);
    else
        end[-1] = static_cast<char>('0' + low);
    if (count >= 4)
        put_pair(end - 4, middle);
    else if (count == 3)
        end[-3] = static_cast<char>('0' + middle);
    if (count == 5) end[-5] = static_cast<char>('0' + v / 10000);
    return end;
}
// yyyy.mm.dd of a packed date word (year - 1900 in bits 15-9, month 8-5, day 4-0).
inline char* put_date(char* into, std::uint16_t w) {
    unsigned years = w >> 9u;
    bool later = years >= 100;
    std::memcpy(into, later ? "20" : "19", 2);
    put_pair(into + 2, later ? years - 100 : years);
    into[4] = '.';
    put_pair(into + 5, (w >> 5u) & 0xFu);
    into[7] = '.';
    put_pair(into + 8, w & 0x1Fu);
    return into + 10;
}
// hh.mm of a packed time word (hour in bits 10-6, minute 5-0; bits 15-11 ignored).
inline char* put_time(char* into, std::uint16_t w) {
    put_pair(into, (w >> 6u) & 0x1Fu);
    into[2] = '.';
    put_pair(into + 3, w & 0x3Fu);
    return into + 5;
}
// "." and a number, cut to four characters with blanks: the text behind a version or release.
inline char* put_point(char* into, std::uint8_t minor) {
    std::memcpy(into, ".   ", 4);
    if (minor >= 100) {
        into[1] = static_cast<char>('0' + minor / 100);
        put_pair(into + 2, minor % 100u);
    } else if (minor >= 10) {
        put_pair(into + 1, minor);
    } else {
        into[1] = static_cast<char>('0' + minor);
    }
    return into + 4;
}

// The upper-case hex digits, by value; the lower-case ones are the same with bit 5 set, which
// the digits 0 to 9 have already.
inline constexpr char hex_digits[] = "0123456789ABCDEF";
inline constexpr char lower_hex_digit(unsigned value) {
    return static_cast<char>(hex_digits[value & 0xFu] | 0x20);
}
// The two hex digits of a byte, upper or lower case.
inline constexpr char* put_hex_byte(char* into, unsigned char byte) {
    into[0] = hex_digits[byte >> 4];
    into[1] = hex_digits[byte & 0xFu];
    return into + 2;
}
inline constexpr char* put_lower_hex_byte(char* into, unsigned char byte) {
    into[0] = lower_hex_digit(byte >> 4);
    into[1] = lower_hex_digit(byte & 0xFu);
    return into + 2;
}

// Decimal, a "-" in front of a negative number, no leading blanks or zeros.
short_text int_text(std::int64_t n);
short_text unsigned_text(std::uint64_t n);
// Two upper-case hex digits up to FF, four above.
short_text hex_text(std::uint16_t w);
// The top bit of every byte of `x` that is zero, and only of those: eight bytes tested at once.
inline std::uint64_t zero_bytes(std::uint64_t x) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((x & low7) + low7) | x | low7);
}
// Where the first '#' of a 12-byte name stands (12 when there is none): eight bytes, then four,
// each tested at once for the byte. Names differ in length from one entry to the next, so on a
// little-endian host both halves are tested and the answer is picked without a branch.
inline std::size_t name_length(const char (&field)[12]) {
    constexpr std::uint64_t marks = 0x2323232323232323ull; // '#' in every byte
    std::uint64_t head = 0;
    std::uint32_t tail = 0;
    std::memcpy(&head, field, 8);
    std::memcpy(&tail, field + 8, 4);
    std::uint64_t rest = std::uint64_t{tail} ^ (marks & 0xFFFFFFFFull);
    if constexpr (std::endian::native == std::endian::little) {
        // The four bytes above the tail are not part of the name: one of them is taken as found,
        // so the tail's answer is at most 4.
        std::uint64_t in_head = zero_bytes(head ^ marks);
        std::uint64_t in_tail = zero_bytes(rest | 0xFFFFFFFF00000000ull) | 0x8000000000ull;
        auto head_length = static_cast<std::size_t>(std::countr_zero(in_head)) / 8;
        auto tail_length = static_cast<std::size_t>(std::countr_zero(in_tail)) / 8;
        return head_length < 8 ? head_length : 8 + tail_length;
    } else {
        auto first = [](std::uint64_t found) {
            return static_cast<std::size_t>(std::countl_zero(found)) / 8;
        };
        if (std::uint64_t found = zero_bytes(head ^ marks)) return first(found);
        // The four bytes above the tail are not part of the name: they are set, so none is found.
        rest = rest << 32 | 0xFFFFFFFFull;
        if (std::uint64_t found = zero_bytes(rest)) return 8 + first(found);
        return 12;
    }
}
// A 12-byte name up to its first '#'; every other byte is taken as it is.
inline std::string_view name_text(const char (&field)[12]) {
    return {field, name_length(field)};
}
// The lowest `digits` nibbles (at most 4) of `w` as upper-case hex digits, higher nibbles dropped.
short_text hex_digits_text(std::uint16_t w, int digits);
