// The dump kernel: every path gives the plain table's bytes for whole lines at every offset and
// alignment, the look-ahead to the next page break agrees with counting line by line, and a DETAIL
// dump of many buffers, pages and a wrapped line count is the layout taken byte by byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "listing/dump_kernel.hpp"
#include "listing/page_control.hpp"
#include "listing_fixture.hpp"

namespace {
using namespace listing_test;

std::vector<unsigned char> random_bytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(count);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// The address of a line as the layout states it: two digits up to FF, four up to FFFF, then as
// many as it needs, right-aligned in 8, and two blanks.
std::string address_text(std::uint32_t offset) {
    char text[16];
    int digits = offset <= 0xFF ? 2 : offset <= 0xFFFF ? 4 : 1;
    std::snprintf(text, sizeof text, "%8.*X  ", digits, offset);
    return text;
}

// Whole lines the long way, one cell after the other.
std::string lines_by_layout(const unsigned char* bytes, std::size_t lines, std::uint32_t offset) {
    std::string text;
    for (std::size_t k = 0; k < 16 * lines; ++k) {
        char cell[8];
        std::snprintf(cell, sizeof cell, "  %02X", bytes[k]);
        text += cell;
        if (k % 16 == 7) text += "  ";
        if (k % 16 == 15) text += "\r\n" + address_text(offset + static_cast<std::uint32_t>(k) + 1);
    }
    return text;
}

// Runs `path` with guard bytes on both sides of its text, so a write outside is seen too.
std::string lines_through(dump_path path, const unsigned char* bytes, std::size_t lines,
                          std::uint32_t offset, std::size_t shift) {
    constexpr char guard = '\x7F';
    std::vector<char> text(shift + lines * dump_line_width + 64, guard);
    char* end = dump_lines(path, text.data() + shift, bytes, lines, offset);
    EXPECT_EQ(end, text.data() + shift + lines * dump_line_width);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i < shift || i >= shift + lines * dump_line_width) {
            EXPECT_EQ(text[i], guard) << "written outside the lines at " << i;
        }
    }
    return std::string(text.data() + shift, lines * dump_line_width);
}

class dump_kernel_path : public testing::TestWithParam<dump_path> {};

TEST_P(dump_kernel_path, gives_the_plain_table_bytes_at_every_length_offset_and_alignment) {
    dump_path path = GetParam();
    if (!dump_path_runs(path)) GTEST_SKIP() << "this build or CPU cannot run this path";
    constexpr std::size_t most_lines = 40;
    auto code = random_bytes(16 * most_lines + 16, 7);
    // Offsets where the address widens (FF to 100, FFFF to 10000, and on to eight digits), the
    // highest a code area reaches, and random ones.
    std::vector<std::uint32_t> offsets{0, 0xC0, 0xFF80, 0xFFFFC0, 0xFFFFFD00};
    std::mt19937 random(11);
    for (int i = 0; i < 4; ++i)
        offsets.push_back(static_cast<std::uint32_t>(random() % 0xFFFF0000) & ~15u);
    for (std::uint32_t offset : offsets)
        for (std::size_t lines = 0; lines <= most_lines; ++lines)
            for (std::size_t align = 0; align < 16; ++align) {
                const unsigned char* bytes = code.data() + align;
                std::string plain = lines_through(dump_path::plain, bytes, lines, offset, 0);
                ASSERT_EQ(plain, lines_by_layout(bytes, lines, offset))
                    << "plain, offset " << offset << ", " << lines << " lines";
                ASSERT_EQ(lines_through(path, bytes, lines, offset, (align * 5) % 16), plain)
                    << "offset " << offset << ", " << lines << " lines, bytes shifted by " << align;
            }
}

std::string path_name(const testing::TestParamInfo<dump_path>& info) {
    switch (info.param) {
    case dump_path::plain:
        return "plain";
    case dump_path::vector:
        return "vector";
    case dump_path::avx2:
        return "avx2";
    }
    return "unknown";
}
INSTANTIATE_TEST_SUITE_P(each_path, dump_kernel_path,
                         testing::Values(dump_path::plain, dump_path::vector, dump_path::avx2),
                         path_name);

TEST(dump_kernel, the_fastest_path_runs_here) {
    EXPECT_TRUE(dump_path_runs(fastest_dump_path()));
}

TEST(dump_page_rule, look_ahead_agrees_with_counting_one_line_at_a_time) {
    for (unsigned start = 0; start <= 0xFFFF; ++start) {
        auto count = static_cast<std::uint16_t>(start);
        unsigned lines = 0;
        do {
            ++count;
            ++lines;
        } while (count % page_length != 1);
        ASSERT_EQ(lines_to_page_break(static_cast<std::uint16_t>(start)), lines) << start;
    }
}

// The dump of one entry byte by byte: a cell per byte, the gap, and at each line end the count,
// the page break where it falls, and the next line's address.
std::string dump_by_layout(const std::vector<unsigned char>& code, std::uint16_t line_count) {
    std::string text = "      00    date    time  ";
    for (std::size_t j = 4; j < code.size() + 4; ++j) {
        char cell[8];
        std::snprintf(cell, sizeof cell, "  %02X", code[j - 4]);
        text += cell;
        if (j % 16 == 7) text += "  ";
        if (j % 16 == 15) {
            text += "\r\n";
            ++line_count;
            if (line_count % 60 == 1) text += std::string(dump_break) + "\r\n";
            text += address_text(static_cast<std::uint32_t>(j + 1));
        }
    }
    return text + "\r\n";
}

TEST(listing_detail, long_dump_is_the_byte_by_byte_layout) {
    // About 69,000 lines: many file buffers and output buffers, over a thousand page breaks, and a
    // line count that passes 65535 and wraps.
    for (std::size_t code_length : {4 + 1'100'000, 4 + 16 * 3000 + 9}) {
        auto e = module("M");
        auto code = random_bytes(code_length - 4, static_cast<unsigned>(code_length));
        e.code.assign(code.begin(), code.end());
        auto run = run_listing(fixture::library{.entries = {e}}, "/d");
        EXPECT_EQ(run.status, 0);
        std::size_t start = run.body.find("      00    date    time  ");
        ASSERT_NE(start, std::string::npos);
        // Before the dump: the entry's first line, the descriptor line, the dump heading.
        std::string expected = dump_by_layout(code, 3) + "\r\n";
        EXPECT_TRUE(run.body.compare(start, std::string::npos, expected) == 0) << code_length;
    }
}

} // namespace
