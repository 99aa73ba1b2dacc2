// The report heading and the ends of the walk: what a listing shows before its first entry and
// when the file holds no entry at all.
#include <gtest/gtest.h>

#include <cctype>

#include "listing_fixture.hpp"
#include "run_in_process.hpp"
#include "time_zone.hpp"

namespace {
using namespace listing_test;

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

class listing_heading_utc : public ::testing::Test {
    fixture::time_zone utc{"UTC"};
};

TEST_F(listing_heading_utc, title_names_the_mode_the_full_path_and_the_file_date) {
    struct {
        std::string_view option, mode_word;
    } modes[] = {{"/l", ""},        {"/a", "ALL "},      {"/i", "IMAGE "},
                 {"/p", "PARAMS "}, {"/c", "COMPILER "}, {"/d", "DETAILS "}};
    for (auto [option, mode_word] : modes) {
        fixture::temp_dir dir;
        dir.write("lib.p22", fixture::library_bytes({.entries = {module("MAIN")}}));
        dir.touch("lib.p22", 1992, 3, 7, 9, 5);
        auto result = fixture::run_in_process({"lib.p22", std::string(option) + "/q"});
        auto lines = fixture::report_lines(result.output);
        ASSERT_GE(lines.size(), 4u) << option;
        EXPECT_EQ(lines[0], "") << option;
        EXPECT_EQ(lines[1], "") << option;
        // LOOKUP has no mode word: two blanks stand between the program name and "of".
        EXPECT_EQ(lines[2], "--   RIZIZAZI " + std::string(mode_word) + " of file: " +
                                upper((dir.path() / "LIB.P22").string()) + "   1992-3-7  9:5")
            << option;
        EXPECT_EQ(lines[3], "") << option;
        EXPECT_EQ(result.status, 0) << option;
    }
}

TEST_F(listing_heading_utc, title_date_has_year_in_7_hour_in_3_and_no_leading_zeros) {
    struct {
        int year, month, day, hour, minute;
        std::string_view text;
    } cases[] = {
        {1992, 3, 7, 9, 5, "   1992-3-7  9:5"},
        {2023, 12, 31, 23, 59, "   2023-12-31 23:59"},
        {1999, 10, 1, 0, 0, "   1999-10-1  0:0"},
    };
    for (auto c : cases) {
        fixture::temp_dir dir;
        dir.write("lib.p22", std::vector<std::uint8_t>{});
        dir.touch("lib.p22", c.year, c.month, c.day, c.hour, c.minute);
        auto result = fixture::run_in_process({"lib.p22", "/q"});
        auto lines = fixture::report_lines(result.output);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(lines[2].ends_with(c.text)) << lines[2] << " / " << c.text;
    }
}

// An empty file, a first word 0, a first word with the top bit set: the heading and nothing else,
// whatever follows the first word.
TEST(listing_heading, file_without_entries_gives_only_the_heading) {
    std::vector<std::uint8_t> valid = fixture::library_bytes({.entries = {module("MAIN")}});
    auto behind = [&](std::uint16_t first) {
        std::vector<std::uint8_t> bytes;
        fixture::put_word(bytes, first);
        bytes.insert(bytes.end(), valid.begin(), valid.end());
        return bytes;
    };
    struct {
        std::string_view what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty file", {}},
        {"first word 0", behind(0)},
        {"first word 8000", behind(0x8000)},
        {"first word FFFF", behind(0xFFFF)},
    };
    for (const auto& c : cases) {
        for (std::string_view mode : {"/l", "/a", "/i", "/p", "/c", "/d"}) {
            auto run = run_listing(c.bytes, mode);
            EXPECT_EQ(run.status, 0) << c.what << " " << mode;
            // The driver's closing empty line follows at once: no page heading was written.
            EXPECT_EQ(run.body, "\r\n") << c.what << " " << mode;
            EXPECT_EQ(run.key_waits, 0) << c.what << " " << mode;
        }
    }
}

TEST(listing_heading, end_mark_or_end_of_file_ends_the_walk_behind_a_complete_entry) {
    std::string one_entry = first_page() + crlf({module_line(1, "PROGRAM   ", "MAIN", 48), ""});
    // A file that ends right behind an entry needs no end mark.
    EXPECT_EQ(run_listing(fixture::library{.entries = {module("MAIN")}}, "/l").body, one_entry);
    for (std::uint16_t mark : {0x0000, 0x8000, 0xFFFF}) {
        // Whatever stands behind the mark is never read: here an entry that would list.
        fixture::library lib{.entries = {module("MAIN")}, .end_mark = mark};
        auto bytes = fixture::library_bytes(lib);
        auto more = fixture::entry_bytes(module("NEVER"), false);
        bytes.insert(bytes.end(), more.begin(), more.end());
        auto run = run_listing(bytes, "/l");
        EXPECT_EQ(run.status, 0) << mark;
        EXPECT_EQ(run.body, one_entry) << mark;
    }
}

} // namespace
