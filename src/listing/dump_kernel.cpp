#include "listing/dump_kernel.hpp"

// The vector code is written once over the compilers' vector extensions: built as it stands it is
// the baseline copy (SSE2 on x86-64), and on x86-64 the same body is built a second time for AVX2,
// chosen at run time. A build whose stack is not kept aligned for 32-byte spills (GCC for
// Windows, unless the assembler turns aligned vector moves into unaligned ones) leaves the AVX2
// copy out: the build defines RIZIZAZI_AVX2_COPIES where it makes them.
#include "host/cpu_features.hpp"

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
using u16x8 = std::uint16_t __attribute__((vector_size(16)));

// The two hex digits of a byte, as they stand in its cell.
inline const char* digit_pair(unsigned b) {
    return dump_cells.text[b] + 2;
}

// The address of a line that follows a whole one (so at least 10 hex): the two forms up to FFFF
// from the digit pairs, wider ones the long way.
inline void put_line_address(char* into, std::uint32_t offset) {
    if (offset > 0xFFFF) return put_dump_address(into, offset);
    std::memcpy(into, "          ", dump_address_width);
    if (offset > 0xFF) std::memcpy(into + 4, digit_pair(offset >> 8), 2);
    std::memcpy(into + 6, digit_pair(offset & 0xFF), 2);
}

// The cells of one line from the table, the gap behind the eighth, the line end.
inline void plain_line(char* into, const unsigned char* bytes) {
    for (std::size_t i = 0; i < 8; ++i)
        std::memcpy(into + 4 * i, dump_cells.text[bytes[i]], 4);
    std::memcpy(into + 32, "  ", 2);
    for (std::size_t i = 8; i < 16; ++i)
        std::memcpy(into + 2 + 4 * i, dump_cells.text[bytes[i]], 4);
    std::memcpy(into + 66, "\r\n", 2);
}

char* plain_lines(char* into, const unsigned char* bytes, std::size_t lines, std::uint32_t offset) {
    for (std::size_t i = 0; i < lines; ++i, bytes += 16, into += dump_line_width) {
        plain_line(into, bytes);
        offset += 16;
        put_line_address(into + 68, offset);
    }
    return into;
}

// Upper-case hex digits of 16 nibbles: '0' + n, and 7 more from A on.
[[gnu::always_inline]] inline u8x16 hex_of(u8x16 nibbles) {
    u8x16 letters = reinterpret_cast<u8x16>(reinterpret_cast<s8x16>(nibbles) > 9) & 7;
    return nibbles + '0' + letters;
}

// The bytes of `v` moved `by` places towards the front, zeros coming in behind.
template <int by> [[gnu::always_inline]] inline u8x16 shifted_down(u8x16 v) {
    return __builtin_shufflevector(v, u8x16{}, by + 0, by + 1, by + 2, by + 3, by + 4, by + 5,
                                   by + 6, by + 7, by + 8, by + 9, by + 10, by + 11, by + 12,
                                   by + 13, by + 14, by + 15);
}

// The eight characters of an address as they stand in front of its two blanks, in memory order,
// worked out in a register.
[[gnu::always_inline]] inline std::uint64_t address_chars(std::uint32_t offset) {
    std::uint64_t n = offset;
    n = (n | n << 16) & 0x0000FFFF0000FFFFull;
    n = (n | n << 8) & 0x00FF00FF00FF00FFull;
    n = (n | n << 4) & 0x0F0F0F0F0F0F0F0Full;
    n = __builtin_bswap64(n); // the highest digit first
    std::uint64_t letters = ((n + 0x0606060606060606ull) >> 4 & 0x0101010101010101ull) * 7;
    std::uint64_t chars = n + 0x3030303030303030ull + letters;
    int used = offset == 0 ? 1 : (35 - __builtin_clz(offset)) / 4;
    int count = used <= 2 ? 2 : used <= 4 ? 4 : used;
    std::uint64_t lead = (std::uint64_t{1} << (8 * (8 - count))) - 1;
    return (chars & ~lead) | (0x2020202020202020ull & lead);
}

using u64x2 = std::uint64_t __attribute__((vector_size(16)));

// The tail of a line (see vector_line) whose next address is `offset`, with a zero byte for the
// address's second to last digit, the one that changes from line to line. Built in registers: a
// tail put together in memory and loaded at once would wait for the smaller stores before it.
[[gnu::always_inline]] inline u8x16 tail_of_group(std::uint32_t offset) {
    std::uint64_t chars = address_chars(offset);
    u64x2 halves = {0x0A0D0000ull | chars << 32,
                    (chars >> 32 & 0xFFFFFFFFFF00FFFFull) | 0x2020202000000000ull};
    return reinterpret_cast<u8x16>(halves);
}

// The last 16 bytes of the last line of a run, whose next address is `offset`: the blanks and the
// digits of its last cell (the second half's digit pairs are `pairs1`, see vector_line), the line
// end and the whole address, so that nothing is written behind the line.
[[gnu::always_inline]] inline u8x16 end_of_run(u8x16 pairs1, std::uint32_t offset) {
    std::uint64_t chars = address_chars(offset);
    u64x2 halves = {0x00000A0D00002020ull | chars << 48, chars >> 16 | 0x2020000000000000ull};
    return reinterpret_cast<u8x16>(halves) |
           __builtin_shufflevector(pairs1, u8x16{}, 16, 16, 14, 15, 16, 16, 16, 16, 16, 16, 16, 16,
                                   16, 16, 16, 16);
}

// One line in five 16-byte stores, from its third byte on: in the first half every cell's digits
// are stored with the two blanks behind them ("XX  " from the third byte on, the last two blanks
// being the gap), in the second with the two blanks in front ("  XX"). The fifth store is the last
// cell's digits, the line end, the next address with its two blanks, and the two blanks that open
// the next line: the caller gives `tail` without the digits, which come from here. The first two
// bytes of a line are written with the line before it (by the caller for the first).
// The last line of a run ends in its own fifth store instead, from byte 62 (see end_of_run), with
// `tail` unused and `next` its next address.
template <bool last>
[[gnu::always_inline]] inline void vector_line(char* into, const unsigned char* bytes, u8x16 tail,
                                               std::uint32_t next) {
    u8x16 code;
    std::memcpy(&code, bytes, 16);
    u8x16 high = hex_of(code >> 4);
    u8x16 low = hex_of(code & 15);
    // The two digits of byte i at 2i and 2i + 1: bytes 0 to 7, then 8 to 15.
    u8x16 pairs0 =
        __builtin_shufflevector(high, low, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    u8x16 pairs1 = __builtin_shufflevector(high, low, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29,
                                           14, 30, 15, 31);
    const u8x16 blanks = u8x16{} + ' ';
    u8x16 first = __builtin_shufflevector(pairs0, blanks, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21,
                                          6, 7, 22, 23);
    u8x16 second = __builtin_shufflevector(pairs0, blanks, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28,
                                           29, 14, 15, 30, 31);
    u8x16 third = __builtin_shufflevector(blanks, pairs1, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21,
                                          6, 7, 22, 23);
    u8x16 fourth = __builtin_shufflevector(blanks, pairs1, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28,
                                           29, 14, 15, 30, 31);
    std::memcpy(into + 2, &first, 16);
    std::memcpy(into + 18, &second, 16);
    std::memcpy(into + 34, &third, 16);
    std::memcpy(into + 50, &fourth, 16);
    if constexpr (last) {
        u8x16 end = end_of_run(pairs1, next);
        std::memcpy(into + 62, &end, 16);
    } else {
        tail |= shifted_down<14>(pairs1);
        std::memcpy(into + 64, &tail, 16);
    }
}

// The second to last address digit in its place in a tail, by value.
struct tail_digits {
    alignas(16) unsigned char digit[16][16];
    constexpr tail_digits() : digit{} {
        for (int k = 0; k < 16; ++k)
            digit[k][10] = static_cast<unsigned char>(hex_digits[k]);
    }
    u8x16 operator[](unsigned k) const {
        u8x16 v;
        std::memcpy(&v, digit[k], 16);
        return v;
    }
};
constexpr tail_digits address_digits;

// Lines in groups whose next addresses lie in one block of 256, so that they differ only in their
// second to last digit. The last line ends without the blanks that would open a line behind it, so
// nothing is written past the lines.
[[gnu::always_inline]] inline char* vector_lines_body(char* into, const unsigned char* bytes,
                                                      std::size_t lines, std::uint32_t offset) {
    if (lines == 0) return into;
    std::memcpy(into, "  ", 2);
    while (lines > 1) {
        std::uint32_t next = offset + 16;
        unsigned digit = next >> 4 & 15;
        std::size_t count = 16 - digit;
        if (count > lines - 1) count = lines - 1;
        u8x16 group = tail_of_group(next);
        for (std::size_t i = 0; i < count; ++i, bytes += 16, into += dump_line_width)
            vector_line<false>(into, bytes,
                               group | address_digits[digit + static_cast<unsigned>(i)], 0);
        lines -= count;
        offset += static_cast<std::uint32_t>(16 * count);
    }
    vector_line<true>(into, bytes, u8x16{}, offset + 16);
    return into + dump_line_width;
}

char* vector_lines(char* into, const unsigned char* bytes, std::size_t lines,
                   std::uint32_t offset) {
    return vector_lines_body(into, bytes, lines, offset);
}

#if defined(RIZIZAZI_AVX2_COPIES)
[[gnu::target("avx2")]] char* avx2_lines(char* into, const unsigned char* bytes, std::size_t lines,
                                         std::uint32_t offset) {
    return vector_lines_body(into, bytes, lines, offset);
}
#endif
} // namespace

bool dump_path_runs(dump_path path) {
    return path != dump_path::avx2 || (avx2_copies_built && cpu_runs_avx2());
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
#if defined(RIZIZAZI_AVX2_COPIES)
        return avx2_lines(into, bytes, lines, offset);
#else
        break;
#endif
    }
    return plain_lines(into, bytes, lines, offset);
}
