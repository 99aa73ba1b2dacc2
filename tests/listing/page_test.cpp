// The page rule: every 60 counted lines a new page opens with a form feed line and the heading of
// the mode, whichever kind of line is the 61st; lines counted without the page test never break.
#include <gtest/gtest.h>

#include <algorithm>

#include "listing_fixture.hpp"
#include "run_in_process.hpp"

namespace {
using namespace listing_test;

std::string sum_line(long long nr) {
    return right(nr, 3) + "  SUM       " + std::string(30, ' ') + "1992.10.17:09.05" +
           std::string(8, ' ') + "     14";
}

std::string param_line(int i) {
    return std::string(13, ' ') + right(i, 2) + ": var     pointer       4 bytes";
}

std::string external_line(int i) {
    return std::string(15, ' ') + "X" + std::to_string(i) + "  external called " + right(i, 3) +
           " time(s)";
}

long long count_of(const std::string& text, std::string_view piece) {
    long long n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

TEST(listing_page_rule, module_lines_fill_pages_of_60) {
    for (auto [option, heading] :
         {std::pair{"/l", lookup_heading}, std::pair{"/c", compiler_heading}}) {
        fixture::library lib;
        std::string expected = first_page(heading);
        for (int nr = 1; nr <= 121; ++nr) {
            lib.entries.push_back(sum_entry());
            if (nr == 61 || nr == 121) expected += next_page(heading);
            expected += crlf({sum_line(nr)});
        }
        auto run = run_listing(lib, option);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.body, expected + "\r\n") << option;
    }
}

TEST(listing_page_rule, parameter_line_can_open_a_page) {
    auto first = module("FIRST");
    first.params.assign(30, {5, 4});
    auto second = module("SECOND");
    second.params.assign(29, {5, 4});
    std::vector<std::string> lines{module_line(1, "PROGRAM   ", "FIRST", 168)};
    for (int i = 1; i <= 30; ++i)
        lines.push_back(param_line(i));
    lines.push_back(module_line(2, "PROGRAM   ", "SECOND", 164));
    // Counted lines 32 to 59 are the second module's parameters 1 to 28; its 29th is the 61st.
    for (int i = 1; i <= 28; ++i)
        lines.push_back(param_line(i));
    std::string expected = first_page() + crlf(lines) + next_page() + crlf({param_line(29), ""});
    auto run = run_listing(fixture::library{.entries = {first, second}}, "/p");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.body, expected);
}

TEST(listing_page_rule, external_line_can_open_a_page) {
    auto e = module("CALLER");
    for (int i = 1; i <= 60; ++i)
        e.externals.push_back(
            {.name = "X" + std::to_string(i), .uses = static_cast<std::uint16_t>(i)});
    std::vector<std::string> lines{module_line(1, "PROGRAM   ", "CALLER", 48)};
    for (int i = 1; i <= 59; ++i)
        lines.push_back(external_line(i));
    std::string expected = first_page() + crlf(lines) + next_page() +
                           crlf({external_line(60), module_line(2, "PROGRAM   ", "NEXT", 48), ""});
    auto run = run_listing(fixture::library{.entries = {e, module("NEXT")}}, "/a");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.body, expected);
}

// DETAIL: an entry counts its heading and descriptor line as two, the dump heading and every dump
// line end as one more. Four lines an entry for a code area of 4 bytes: the 16th entry opens the
// second page, whose top is a form feed line and an empty line with no column heading.
TEST(listing_page_rule, detail_entry_can_open_a_page) {
    fixture::library lib;
    for (int i = 0; i < 16; ++i)
        lib.entries.push_back(module("M"));
    auto run = run_listing(lib, "/d");
    EXPECT_EQ(run.status, 0);
    std::string entry_tail = crlf({std::string(dump_heading), "      00    date    time  "});
    auto entry = [&](int nr) {
        return crlf({detail_heading,
                     right(nr, 3) +
                         "  M      1    512      4    0   00    0   00         0      0"}) +
               entry_tail;
    };
    std::string expected = "\r\n";
    for (int nr = 1; nr <= 15; ++nr)
        expected += entry(nr);
    expected += crlf({"\f", ""}) + entry(16) + "\r\n";
    EXPECT_EQ(run.body, expected);
}

// Counted lines before the dump: 3 (page line, descriptor line, dump heading). The 58th line end
// of the dump is the 61st counted line: the form feed and the alternate heading follow it, then
// the address of the next line.
TEST(listing_page_rule, dump_line_end_can_open_a_page) {
    auto e = module("BIG");
    e.code = std::vector<std::uint8_t>(16 * 59 - 4, 0x5A);
    auto run = run_listing(fixture::library{.entries = {e}}, "/d");
    EXPECT_EQ(run.status, 0);
    auto lines = fixture::report_lines(run.body);
    auto at = std::find(lines.begin(), lines.end(), dump_break);
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), dump_break), 1);
    EXPECT_EQ(count_of(run.body, "\f"), 1);
    std::string full = "  5A  5A  5A  5A  5A  5A  5A  5A    5A  5A  5A  5A  5A  5A  5A  5A";
    EXPECT_EQ(*(at - 2), "    0380  " + full);
    EXPECT_EQ(*(at - 1), "    0390  " + full);
    EXPECT_EQ(*(at + 1), "    03A0  " + full);
    EXPECT_EQ(*(at + 2), "    03B0  ");
    EXPECT_EQ(at + 3, lines.end() - 1); // the driver's closing empty line
}

// The 61st count falls on the last line end of a dump, which is counted without the page test.
// No page opens there, and every later entry start lands on an even count: no page ever opens.
TEST(listing_page_rule, counts_without_page_test_never_break) {
    fixture::library lib;
    for (int i = 0; i < 14; ++i)
        lib.entries.push_back(module("M"));
    auto sixteen = module("FULL");
    sixteen.code = std::vector<std::uint8_t>(12, 0x01);
    lib.entries.push_back(sixteen);
    for (int i = 0; i < 30; ++i)
        lib.entries.push_back(module("M"));
    auto run = run_listing(lib, "/d");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count_of(run.body, "\f"), 0);
    EXPECT_EQ(count_of(run.body, std::string(detail_heading)), 45);
    EXPECT_NE(run.body.find(crlf(
                  {"      00    date    time    01  01  01  01    01  01  01  01  01  01  01  01",
                   "      10  ", std::string(detail_heading)})),
              std::string::npos);
}

// 65537 entries: the running number and the line count both wrap at 16 bits. The 65536th entry
// is number 0; the 65537th makes the line count 1 again, so its page opens without a form feed.
TEST(listing_page_rule, module_number_and_line_count_wrap_at_16_bits) {
    fixture::library lib{.image = true};
    lib.entries.assign(65537, sum_entry());
    auto run = run_listing(lib, "/i");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.body.ends_with(crlf({sum_line(65534), sum_line(65535), sum_line(0),
                                         std::string(lookup_heading), "", sum_line(1), ""})));
    // Form feeds before counted lines 61, 121, ... 65521.
    EXPECT_EQ(count_of(run.body, "\f"), 1092);
    EXPECT_NE(run.body.find(next_page() + crlf({sum_line(65521)})), std::string::npos);
}

} // namespace
