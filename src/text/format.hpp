#pragma once
#include <cstdint>
#include <string_view>

// A short text held by value: the formatting helpers below return one, so a field costs no heap.
struct short_text {
    char data[24];
    std::uint8_t size = 0;
    operator std::string_view() const { return {data, size}; }
    std::string_view view() const { return {data, size}; }
};

// The writers behind the texts below: each puts its characters at `into` and returns the end.
// Callers make sure of the room (at most 21 characters for a number, or 16 plus its digits in a
// right-aligned field; 10 for a date, 5 for a time).
char* put_decimal(char* into, std::int64_t n);
// `n` (not negative) right-aligned in `width`; a wider number overflows the field.
char* put_decimal_right(char* into, std::uint64_t n, unsigned width);
char* put_date(char* into, std::uint16_t w);
char* put_time(char* into, std::uint16_t w);

// The upper-case hex digits, by value.
inline constexpr char hex_digits[] = "0123456789ABCDEF";

// Decimal, a "-" in front of a negative number, no leading blanks or zeros.
short_text int_text(std::int64_t n);
// Two upper-case hex digits up to FF, four above.
short_text hex_text(std::uint16_t w);
// year.mm.dd of a packed date word (year - 1900 in bits 15-9, month 8-5, day 4-0), never tested.
short_text date_text(std::uint16_t w);
// hh.mm of a packed time word (hour in bits 10-6, minute 5-0; bits 15-11 ignored), never tested.
short_text time_text(std::uint16_t w);
// A 12-byte name up to its first '#'; every other byte is taken as it is.
std::string_view name_text(const char (&field)[12]);
// The lowest `digits` nibbles (at most 4) of `w` as upper-case hex digits, higher nibbles dropped.
short_text hex_digits_text(std::uint16_t w, int digits);
// "." and a number, cut to four characters with blanks: the text behind a version or release.
short_text point_text(std::uint8_t minor);
