/*
 * Turns numbers, packed dates and times, and 12-byte name fields into text for the listing. Most
 * functions append characters at data[size] of a short_text, advance size and return it by value.
 * name_text instead returns a view into the caller's field, so the field must outlive the view.
 */
#include "listing/format.hpp"

namespace {
constexpr char hex_digits[] = "0123456789ABCDEF";

// Appends the two-digit form: a leading 0 below 10.
void two_digits(short_text& t, unsigned value) {
    // The value must be below 100, or the tens character runs past '9'; the masked fields passed
    // here reach 63 at most.
    t.data[t.size++] = static_cast<char>('0' + value / 10);
    t.data[t.size++] = static_cast<char>('0' + value % 10);
}
} // namespace

short_text int_text(std::int64_t n) {
    short_text t;
    char digits[24];
    int count = 0;
    // Negating as unsigned also gives the right magnitude for the smallest int64, whose positive
    // counterpart does not fit.
    std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0) t.data[t.size++] = '-';
    while (count > 0) t.data[t.size++] = digits[--count];
    return t;
}

short_text hex_digits_text(std::uint16_t w, int digits) {
    short_text t;
    for (int nibble = digits - 1; nibble >= 0; --nibble)
        t.data[t.size++] = hex_digits[(w >> (4 * nibble)) & 0xF];
    return t;
}

short_text hex_text(std::uint16_t w) { return hex_digits_text(w, w <= 0xFF ? 2 : 4); }

short_text wide_hex_text(std::uint64_t w) {
    if (w <= 0xFFFF) return hex_text(static_cast<std::uint16_t>(w));
    short_text t;
    int nibbles = 0;
    for (std::uint64_t rest = w; rest != 0; rest >>= 4) ++nibbles;
    for (int nibble = nibbles - 1; nibble >= 0; --nibble)
        t.data[t.size++] = hex_digits[(w >> (4 * nibble)) & 0xF];
    return t;
}

short_text date_text(std::uint16_t w) {
    short_text t;
    // The top 7 bits count years from 1900, the next 4 hold the month, the low 5 the day: 51103
    // gives 1999.12.31.
    unsigned year = 1900u + (w >> 9);
    t.data[0] = static_cast<char>('0' + year / 1000);
    t.data[1] = static_cast<char>('0' + year / 100 % 10);
    t.data[2] = static_cast<char>('0' + year / 10 % 10);
    t.data[3] = static_cast<char>('0' + year % 10);
    t.size = 4;
    t.data[t.size++] = '.';
    two_digits(t, (w >> 5) & 0xF);
    t.data[t.size++] = '.';
    two_digits(t, w & 0x1F);
    return t;
}

short_text time_text(std::uint16_t w) {
    short_text t;
    // The top five bits are ignored: 1531 gives 23.59.
    two_digits(t, (w >> 6) & 0x1F);
    t.data[t.size++] = '.';
    two_digits(t, w & 0x3F);
    return t;
}

std::string_view name_text(const char (&field)[12]) {
    std::size_t length = 0;
    while (length < 12 && field[length] != '#') ++length;
    return {field, length};
}

void write_hex(console_output& out, std::uint16_t w, int digits) {
    out.put(hex_digits_text(w, digits));
}

short_text point_text(std::uint8_t minor) {
    short_text t;
    t.data[t.size++] = '.';
    // Padded to four characters: 5 gives ".5" and two blanks, 255 fills the width.
    short_text number = int_text(minor);
    for (std::uint8_t i = 0; i < number.size; ++i) t.data[t.size++] = number.data[i];
    while (t.size < 4) t.data[t.size++] = ' ';
    return t;
}
