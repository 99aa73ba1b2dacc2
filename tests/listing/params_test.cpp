// PARAMS mode: the parameter lines under each module line, the decoding of param_code, classes
// outside the table, and the stop on a list of more than 30 entries.
#include <gtest/gtest.h>

#include "listing_fixture.hpp"

namespace {
using namespace listing_test;

std::string param_line(int i, std::string_view kind, std::string_view param_class, int size) {
    return std::string(13, ' ') + right(i, 2) + ": " + std::string(kind) + " " +
           std::string(param_class) + right(size, 6) + " bytes";
}

TEST(listing_params, each_module_gets_its_parameter_lines) {
    auto sort = module("SORT", 2);
    sort.params = {{5, 4}, {106, 12}, {10, 2}};
    auto none = module("NOARGS", 3);
    // A longer descriptor than its list needs: the rest is passed over.
    auto padded = module("PADDED", 2);
    padded.params = {{47, 65535}};
    padded.des_length = 80;
    auto run = run_listing(fixture::library{.entries = {sort, sum_entry(), none, padded}}, "/p");
    EXPECT_EQ(run.status, 0);
    // The SUM entry right behind a module with parameters gets none of them.
    EXPECT_EQ(run.body,
              first_page() + crlf({module_line(1, "PROCEDURE ", "SORT", 60),
                                   param_line(1, "var    ", "pointer  ", 4),
                                   param_line(2, "inspect", "pointer  ", 12),
                                   param_line(3, "value  ", "mailbox  ", 2),
                                   "  2  SUM       " + std::string(30, ' ') + "1992.10.17:09.05" +
                                       std::string(8, ' ') + "     14",
                                   module_line(3, "FUNCTION  ", "NOARGS", 48),
                                   module_line(4, "PROCEDURE ", "PADDED", 84),
                                   param_line(1, "result ", "class_11 ", 65535), ""}));
}

// param_code up to 100: kind = code mod 4, class = code div 4; above 100: kind = code mod 4 + 4,
// class = (code - 100) div 4. A class outside 1..11 is named by its number, padded to 9.
TEST(listing_params, param_code_decodes_to_kind_and_class) {
    struct {
        std::uint16_t code;
        std::string_view kind, param_class;
    } cases[] = {
        {5, "var    ", "pointer  "},
        {8, "*      ", "mailbox  "},
        {13, "var    ", "reference"},
        {18, "value  ", "process  "},
        {23, "result ", "pool     "},
        {24, "*      ", "sys rec. "},
        {29, "var    ", "sys array"},
        {34, "value  ", "simple   "},
        {39, "result ", "class_9  "},
        {40, "*      ", "chain    "},
        {47, "result ", "class_11 "},
        {104, "**     ", "pointer  "},
        {106, "inspect", "pointer  "},
        {109, "shared ", "mailbox  "},
        {147, "***    ", "class_11 "},
        // The split lies at 100: 100 itself decodes by the first rule.
        {100, "*      ", "class_25 "},
        {0, "*      ", "class_0  "},
        {3, "result ", "class_0  "},
        {48, "*      ", "class_12 "},
        {101, "shared ", "class_0  "},
        {103, "***    ", "class_0  "},
        {148, "**     ", "class_12 "},
        {500, "**     ", "class_100"},
        {65535, "***    ", "class_16358"},
    };
    auto e = module("DECODE");
    std::vector<std::string> lines{module_line(1, "PROGRAM   ", "DECODE", 44 + 4 * 24 + 4)};
    int i = 0;
    for (auto c : cases) {
        ++i;
        e.params.push_back({c.code, static_cast<std::uint16_t>(i)});
        lines.push_back(param_line(i, c.kind, c.param_class, i));
    }
    lines.push_back("");
    auto run = run_listing(fixture::library{.entries = {e}}, "/p");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.body, first_page() + crlf(lines));
}

// More than 30 parameters stop the program with exit code 2. The message lands on the unfinished
// module line, behind the source date and time; the lines before it stay.
TEST(listing_params, more_than_30_parameters_stop_on_the_module_line) {
    auto first = module("FIRST");
    first.params = {{5, 4}};
    for (std::uint16_t count : {31, 1000, 65535}) {
        auto big = module("BIGLIST");
        big.nparams = count;
        fixture::library lib{.entries = {first, big, module("NEVER")}};
        auto run = run_listing(lib, "/p");
        EXPECT_EQ(run.status, 2) << count;
        EXPECT_EQ(run.body,
                  first_page() +
                      crlf({module_line(1, "PROGRAM   ", "FIRST", 52),
                            param_line(1, "var    ", "pointer  ", 4),
                            "  2  PROGRAM   BIGLIST  1992.10.16:14.30  too many parameters (" +
                                std::to_string(count) + " in BIGLIST"}))
            << count;
        // Only PARAMS mode looks at the count.
        auto lookup = run_listing(lib, "/l");
        EXPECT_EQ(lookup.status, 0) << count;
        EXPECT_EQ(lookup.body, first_page() + crlf({module_line(1, "PROGRAM   ", "FIRST", 52),
                                                    module_line(2, "PROGRAM   ", "BIGLIST", 48),
                                                    module_line(3, "PROGRAM   ", "NEVER", 48), ""}))
            << count;
    }
    // 30 is the most a list may hold.
    auto full = module("FULL");
    full.params.assign(30, {5, 4});
    auto run = run_listing(fixture::library{.entries = {full}}, "/p");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.body.ends_with(crlf({param_line(30, "var    ", "pointer  ", 4), ""})));
}

} // namespace
