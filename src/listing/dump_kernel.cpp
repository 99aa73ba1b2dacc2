#include "listing/dump_kernel.hpp"

// The vector code is written once over the compilers' vector extensions: built as it stands it is
// the baseline copy (SSE2 on x86-64), and on x86-64 the same body is built a second time for AVX2,
// chosen at run time. A build whose stack is not kept aligned for 32-byte spills (GCC for
// Windows, unless the assembler turns aligned vector moves into unaligned ones) leaves the AVX2
// copy out: the build then defines RIZIZAZI_NO_AVX2_DUMP.
#if defined(__x86_64__) && !defined(RIZIZAZI_NO_AVX2_DUMP)
#define RIZIZAZI_AVX2_DUMP 1
#else
#define RIZIZAZI_AVX2_DUMP 0
#endif

void put_dump_address(char* into, std::uint32_t offset) {
    int count = offset <= 0xFF ? 2 : offset <= 0xFFFF ? 4 : 0;
    if (count == 0)
        for (std::uint32_t rest = offset; rest != 0; rest >>= 4)
            ++count;
    std::memcpy(into, "          ", dump_address_width);
    for (int i = 0; i < count; ++i, offset >>= 4)
        into[7 - i] = hex_digits[offset & 15];
}

namespace {
using u8x16 = unsigned char __attribute__((vector_size(16)));
using s8x16 = signed char __attribute__((vector_size(16)));

// The two hex digits of a byte, as they stand in its cell.
inline const char* digit_pair(unsigned b) {
    return dump_cells.text[b] + 2;
}

// The address of a line that follows a whole one (so at least 10 hex): the two forms up to FFFF
// from the digit pairs, wider ones the long way.
[[gnu::always_inline]] inline void put_line_address(char* into, std::uint32_t offset) {
    if (offset > 0xFFFF) return put_dump_address(into, offset);
    std::memcpy(into, "          ", dump_address_width);
    if (offset > 0xFF) std::memcpy(into + 4, digit_pair(offset >> 8), 2);
    std::memcpy(into + 6, digit_pair(offset & 0xFF), 2);
}

// The cells of one line from the table, the gap behind the eighth, the line end.
[[gnu::always_inline]] inline void plain_line(char* into, const unsigned char* bytes) {
    for (std::size_t i = 0; i < 8; ++i)
        std::memcpy(into + 4 * i, dump_cells.text[bytes[i]], 4);
    std::memcpy(into + 32, "  ", 2);
    for (std::size_t i = 8; i < 16; ++i)
        std::memcpy(into + 2 + 4 * i, dump_cells.text[bytes[i]], 4);
    std::memcpy(into + 66, "\r\n", 2);
}

// Upper-case hex digits of 16 nibbles: '0' + n, and 7 more from A on.
[[gnu::always_inline]] inline u8x16 hex_of(u8x16 nibbles) {
    u8x16 letters = reinterpret_cast<u8x16>(reinterpret_cast<s8x16>(nibbles) > 9) & 7;
    return nibbles + '0' + letters;
}

// The same line as plain_line, 16 bytes at once: the high and low digits side by side, then two
// blanks in front of each pair. Only interleaving shuffles are used, which SSE2 has.
[[gnu::always_inline]] inline void vector_line(char* into, const unsigned char* bytes) {
    u8x16 code;
    std::memcpy(&code, bytes, 16);
    u8x16 high = hex_of(code >> 4);
    u8x16 low = hex_of(code & 15);
    u8x16 pairs0 =
        __builtin_shufflevector(high, low, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    u8x16 pairs1 = __builtin_shufflevector(high, low, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29,
                                           14, 30, 15, 31);
    const u8x16 blanks = u8x16{} + ' ';
    u8x16 cells[4] = {__builtin_shufflevector(blanks, pairs0, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20,
                                              21, 6, 7, 22, 23),
                      __builtin_shufflevector(blanks, pairs0, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13,
                                              28, 29, 14, 15, 30, 31),
                      __builtin_shufflevector(blanks, pairs1, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20,
                                              21, 6, 7, 22, 23),
                      __builtin_shufflevector(blanks, pairs1, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13,
                                              28, 29, 14, 15, 30, 31)};
    std::memcpy(into, &cells[0], 16);
    std::memcpy(into + 16, &cells[1], 16);
    std::memcpy(into + 32, "  ", 2);
    std::memcpy(into + 34, &cells[2], 16);
    std::memcpy(into + 50, &cells[3], 16);
    std::memcpy(into + 66, "\r\n", 2);
}

template <bool vector>
[[gnu::always_inline]] inline char* lines_of(char* into, const unsigned char* bytes,
                                             std::size_t lines, std::uint32_t offset) {
    for (std::size_t i = 0; i < lines; ++i, bytes += 16, into += dump_line_width) {
        if constexpr (vector)
            vector_line(into, bytes);
        else
            plain_line(into, bytes);
        offset += 16;
        put_line_address(into + 68, offset);
    }
    return into;
}

char* plain_lines(char* into, const unsigned char* bytes, std::size_t lines, std::uint32_t offset) {
    return lines_of<false>(into, bytes, lines, offset);
}

char* vector_lines(char* into, const unsigned char* bytes, std::size_t lines,
                   std::uint32_t offset) {
    return lines_of<true>(into, bytes, lines, offset);
}

#if RIZIZAZI_AVX2_DUMP
[[gnu::target("avx2")]] char* avx2_lines(char* into, const unsigned char* bytes, std::size_t lines,
                                         std::uint32_t offset) {
    return lines_of<true>(into, bytes, lines, offset);
}
#endif
} // namespace

bool dump_path_runs(dump_path path) {
    switch (path) {
    case dump_path::plain:
    case dump_path::vector:
        return true;
    case dump_path::avx2:
#if RIZIZAZI_AVX2_DUMP
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

dump_path fastest_dump_path() {
    return dump_path_runs(dump_path::avx2) ? dump_path::avx2 : dump_path::vector;
}

char* dump_lines(dump_path path, char* into, const unsigned char* bytes, std::size_t lines,
                 std::uint32_t offset) {
    switch (path) {
    case dump_path::plain:
        break;
    case dump_path::vector:
        return vector_lines(into, bytes, lines, offset);
    case dump_path::avx2:
#if RIZIZAZI_AVX2_DUMP
        return avx2_lines(into, bytes, lines, offset);
#else
        break;
#endif
    }
    return plain_lines(into, bytes, lines, offset);
}
