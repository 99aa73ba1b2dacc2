#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/format.hpp"

// The text of the DETAIL code dump: the cell of a byte, the address that opens a line, and whole
// lines of 16 bytes at once. The listing keeps the line count, the page breaks and the partial
// lines; this file only lays out bytes.

// "  XX" for every byte value: the dump writes four bytes of text per code byte.
struct dump_byte_cells {
    char text[256][4];
    constexpr dump_byte_cells() : text{} {
        for (int b = 0; b < 256; ++b) {
            text[b][0] = ' ';
            text[b][1] = ' ';
            text[b][2] = hex_digits[b >> 4];
            text[b][3] = hex_digits[b & 15];
        }
    }
};
inline constexpr dump_byte_cells dump_cells;

// The address that opens a dump line: the offset in hex (two digits up to FF, four up to FFFF,
// then as many as it needs) right-aligned in 8, then two blanks. A code area is shorter than 2^32
// bytes, so an offset never needs more than 8 digits.
inline constexpr std::size_t dump_address_width = 10;
void put_dump_address(char* into, std::uint32_t offset);

// A whole line as the kernel writes it: 16 cells with the gap behind the eighth, the line end, and
// the address that opens the next line.
inline constexpr std::size_t dump_line_width = 16 * 4 + 2 + 2 + dump_address_width;

// The ways to lay out whole lines; all give the same bytes. `vector` is the vector code compiled
// for what every CPU of the build's kind has (SSE2 on x86-64); `avx2` is the same code compiled
// for AVX2, only where the build can make it and the CPU has it.
enum class dump_path : std::uint8_t { plain, vector, avx2 };

// Whether `path` runs here: plain and vector always, avx2 where the build made it and the CPU
// has AVX2.
bool dump_path_runs(dump_path path);
// The fastest path that runs here; the listing asks once per run.
dump_path fastest_dump_path();

// Writes `lines` whole lines for the 16 * `lines` bytes at `bytes`, the first line at `offset` (a
// multiple of 16): exactly dump_line_width * `lines` characters. Returns the end of the text.
// `path` must run here.
char* dump_lines(dump_path path, char* into, const unsigned char* bytes, std::size_t lines,
                 std::uint32_t offset);
