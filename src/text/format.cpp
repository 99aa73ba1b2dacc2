#include "text/format.hpp"

#include <cstring>

namespace {
unsigned digit_count(std::uint64_t n) {
    // The report's numbers are mostly short: those are counted without a loop.
    if (n < 10) return 1;
    if (n < 100) return 2;
    if (n < 1000) return 3;
    if (n < 10000) return 4;
    unsigned count = 5;
    for (std::uint64_t power = 100000; n >= power && count < 20; power *= 10)
        ++count;
    return count;
}

// The digits of `n`, `count` of them, written backward from `last`.
void put_digits_backward(char* last, std::uint64_t n, unsigned count) {
    while (count >= 2) {
        last -= 1;
        put_pair(last, static_cast<unsigned>(n % 100));
        last -= 1;
        n /= 100;
        count -= 2;
    }
    if (count == 1) *last = static_cast<char>('0' + n);
}
} // namespace

char* put_decimal_right_long(char* into, std::uint64_t n, unsigned width) {
    unsigned count = digit_count(n);
    if (width > count) {
        // A field of up to 16 is padded with one fixed-size copy.
        if (width <= 16)
            std::memcpy(into, "                ", 16);
        else
            std::memset(into, ' ', width - count);
        into += width - count;
    }
    put_digits_backward(into + count - 1, n, count);
    return into + count;
}

char* put_unsigned_long(char* into, std::uint64_t n) {
    // Positions and sizes in a library mostly have six to eight digits: four at a time, then
    // the four below them.
    if (n < 100000000) {
        auto v = static_cast<unsigned>(n);
        unsigned low = v % 10000;
        into = put_unsigned(into, v / 10000);
        put_pair(into, low / 100);
        return put_pair(into + 2, low % 100);
    }
    return put_decimal_right_long(into, n, 0);
}

char* put_zero_padded(char* into, std::uint64_t n, unsigned width) {
    char* end = put_decimal_right(into, n, width);
    for (char* at = into; at < end && *at == ' '; ++at)
        *at = '0';
    return end;
}

short_text int_text(std::int64_t n) {
    short_text t;
    t.size = static_cast<std::uint8_t>(put_decimal(t.data, n) - t.data);
    return t;
}

short_text unsigned_text(std::uint64_t n) {
    short_text t;
    t.size = static_cast<std::uint8_t>(put_unsigned(t.data, n) - t.data);
    return t;
}

short_text hex_digits_text(std::uint16_t w, int digits) {
    short_text t;
    if (digits > 4) digits = 4;
    for (int nibble = digits - 1; nibble >= 0; --nibble)
        t.data[t.size++] = hex_digits[(w >> (4 * nibble)) & 0xF];
    return t;
}

short_text hex_text(std::uint16_t w) {
    return hex_digits_text(w, w <= 0xFF ? 2 : 4);
}
