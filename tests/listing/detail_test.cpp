// DETAIL mode: the heading above every entry, the descriptor line, and the dump of the code area
// 16 bytes a line with its placeholders, gap and wide offsets.
#include <gtest/gtest.h>

#include "listing_fixture.hpp"
#include "run_in_process.hpp"

namespace {
using namespace listing_test;

std::vector<std::uint8_t> counting_bytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    // The byte at code offset k holds k's low byte: offset 4 holds 04.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 4);
    return bytes;
}

TEST(listing_detail, lists_descriptor_fields_and_dumps_each_code_area) {
    auto calc = module("CALC");
    calc.entry_aux = 3;
    calc.entry = 0x0120;
    calc.except_aux = 1;
    calc.except = 0x0200;
    calc.appetit = 96;
    calc.offset = 8;
    calc.params = {{5, 4}, {6, 8}}; // never read in DETAIL mode
    calc.code = counting_bytes(20);
    // A SUM entry's descriptor is its first 10 bytes: the columns behind work show the cleared
    // record, not the module before it nor the bytes that pad the descriptor.
    auto sum = sum_entry();
    sum.des_length = 44;
    sum.code = {0xAA};
    auto wide = module("IOPACK12345X");
    wide.entry_aux = 65535;
    wide.entry = 0xFF;
    wide.except_aux = 12345;
    wide.except = 0x100;
    wide.appetit = 65535;
    wide.offset = 65535;
    fixture::library lib{.entries = {calc, sum, wide}};
    auto bytes = fixture::library_bytes(lib);
    std::size_t sum_start = fixture::entry_bytes(calc, false).size();
    for (std::size_t i = 10; i < 44; ++i)
        bytes[sum_start + i] = 0xEE;

    auto run = run_listing(bytes, "/d");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.body,
        "\r\n" +
            crlf({detail_heading,
                  "  1  CALC      1    512     24    3 0120    1 0200        96      8",
                  dump_heading,
                  "      00    date    time    04  05  06  07    08  09  0A  0B  0C  0D  0E  0F",
                  "      10    10  11  12  13  14  15  16  17  ", detail_heading,
                  "  2        1    512      5    0   00    0   00         0      0", dump_heading,
                  "      00    date    time    AA", detail_heading,
                  "  3  IOPACK12345X      1    512      465535   FF12345 0100     65535  65535",
                  dump_heading, "      00    date    time  ", ""}));
    // With a 12-character name every value stands in the columns of its heading word.
    std::string heading(detail_heading);
    const std::string line = fixture::report_lines(run.body)[11];
    struct {
        std::string_view word;
        std::size_t first, last; // the value's columns, from 0
        std::string_view value;
    } columns[] = {{"pages", 18, 23, "     1"},  {"psize", 24, 30, "    512"},
                   {"lastp", 31, 37, "      4"}, {"entry", 43, 47, "   FF"},
                   {"except", 53, 57, " 0100"},  {"appetit", 58, 67, "     65535"},
                   {"offset", 68, 74, "  65535"}};
    for (auto c : columns) {
        EXPECT_EQ(heading.find(c.word) + c.word.size() - 1, c.last) << c.word;
        EXPECT_EQ(line.substr(c.first, c.last - c.first + 1), c.value) << c.word;
    }
}

TEST(listing_detail, dump_lines_by_code_length) {
    struct {
        std::size_t code_length;
        std::vector<std::string> dump;
    } cases[] = {
        {4, {"      00    date    time  "}},
        {5, {"      00    date    time    04"}},
        // The gap after the eighth byte of a line, here offset 7, also ends a partial line.
        {8, {"      00    date    time    04  05  06  07  "}},
        // A full line opens the next at once: its address and two blanks.
        {16,
         {"      00    date    time    04  05  06  07    08  09  0A  0B  0C  0D  0E  0F",
          "      10  "}},
        {17,
         {"      00    date    time    04  05  06  07    08  09  0A  0B  0C  0D  0E  0F",
          "      10    10"}},
    };
    for (const auto& c : cases) {
        auto e = module("M");
        e.code = counting_bytes(c.code_length - 4);
        auto run = run_listing(fixture::library{.entries = {e}}, "/d");
        EXPECT_EQ(run.status, 0);
        std::vector<std::string> lines{std::string(detail_heading),
                                       "  1  M      1    512" +
                                           right(static_cast<long long>(c.code_length), 7) +
                                           "    0   00    0   00         0      0",
                                       std::string(dump_heading)};
        lines.insert(lines.end(), c.dump.begin(), c.dump.end());
        lines.push_back("");
        EXPECT_EQ(run.body, "\r\n" + crlf(lines)) << c.code_length;
    }
}

std::vector<std::string> dump_lines_of(std::size_t code_length) {
    auto e = module("M");
    e.code = counting_bytes(code_length - 4);
    auto run = run_listing(fixture::library{.entries = {e}}, "/d");
    EXPECT_EQ(run.status, 0);
    return fixture::report_lines(run.body);
}

TEST(listing_detail, dump_offsets_widen_from_two_to_four_digits_and_beyond_ffff) {
    std::string lower = "  00  01  02  03  04  05  06  07    08  09  0A  0B  0C  0D  0E  0F";
    auto lines = dump_lines_of(0x120);
    auto find = [&](std::string_view address) {
        for (const auto& line : lines)
            if (line.starts_with(address)) return line;
        return std::string("<none>");
    };
    EXPECT_EQ(find("      F0  "),
              "      F0    F0  F1  F2  F3  F4  F5  F6  F7    F8  F9  FA  FB  FC  FD  FE  FF");
    EXPECT_EQ(find("    0100  "), "    0100  " + lower);

    // Offsets from 65536 on take as many hex digits as they need, right-aligned in 8.
    lines = dump_lines_of(0x10000 + 20);
    EXPECT_EQ(find("    FFF0  "),
              "    FFF0    F0  F1  F2  F3  F4  F5  F6  F7    F8  F9  FA  FB  FC  FD  FE  FF");
    EXPECT_EQ(find("   10000  "), "   10000  " + lower);
    EXPECT_EQ(lines[lines.size() - 2], "   10010    10  11  12  13");

    // A code area of exactly 65536 bytes ends with the line that holds only the address 10000.
    lines = dump_lines_of(0x10000);
    EXPECT_EQ(lines[lines.size() - 2], "   10000  ");
}

} // namespace
