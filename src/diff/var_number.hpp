#pragma once
#include <cstdint>
#include <vector>

// The variable-length number of the comparison's packed records: 7-bit groups, the lowest first,
// each but the last with its top bit set, so that the small counts and lengths that fill the
// records take one byte.
inline void put_var_number(std::vector<unsigned char>& out, std::uint64_t n) {
    for (; n >= 0x80; n >>= 7)
        out.push_back(static_cast<unsigned char>(n | 0x80));
    out.push_back(static_cast<unsigned char>(n));
}

// The number at `at`, moving `at` behind it. The bytes are the packer's own, whole.
inline std::uint64_t take_var_number(const unsigned char*& at) {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
        unsigned char b = *at++;
        n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return n;
    }
}
