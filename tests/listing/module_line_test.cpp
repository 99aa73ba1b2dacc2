// The module line of LOOKUP, COMPILER and IMAGE listings: kind words, names, dates, the time-mark
// flag, version and release texts, and the size column.
#include <gtest/gtest.h>

#include "listing_fixture.hpp"

namespace {
using namespace listing_test;
using fixture::pack_date;
using fixture::pack_time;

// What follows the kind word in a SUM line: blanks up to the object date, eight blanks where other
// lines have their version text, and the size 14 right-aligned in seven.
const std::string sum_line_tail =
    std::string(30, ' ') + "1992.10.17:09.05" + std::string(8, ' ') + "     14";

// Runs through the works 0 to 7 and 65535 in one library. An entry without code counts 48 bytes, a
// descriptor of 44 and the two date words of 4, so the 48 code bytes of MAINPROG make 96.
TEST(listing_module_line, lookup_lists_every_kind_of_entry) {
    auto main = module("MAINPROG");
    main.source_date = pack_date(1991, 5, 12);
    main.source_time = pack_time(10, 20);
    main.version_major = 2;
    main.version_minor = 1;
    main.code = std::vector<std::uint8_t>(48, 0xAB);
    auto data = module("TABLES", 6);
    // A DATA module's object date and time are entry_aux and entry; its first two code words are
    // read but not shown, and no time mark is tested.
    data.entry_aux = pack_date(1990, 1, 2);
    data.entry = pack_time(8, 0, 3);
    // Mark 3 would print "?3? <> 10" in another kind's line, so a missing flag shows that the test
    // is skipped for DATA. The listed 08:00 instead of 09:05 shows that the time comes from entry.
    data.object_time = pack_time(9, 5, 3);
    fixture::library lib{.entries = {main, module("SORT", 2), module("SQRT", 3), module("OPEN", 4),
                                     module("ATAN", 5), data, sum_entry(), module("ODDKIND", 7),
                                     module("ALIEN", 65535)}};
    auto run = run_listing(lib, "/l");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.body,
        first_page() +
            crlf({"  1  PROGRAM   MAINPROG  1991.05.12:10.20  1992.10.17:09.05   2.1       96",
                  "  2  PROCEDURE SORT  1992.10.16:14.30  1992.10.17:09.05   1.0       48",
                  "  3  FUNCTION  SQRT  1992.10.16:14.30  1992.10.17:09.05   1.0       48",
                  "  4  PROCEDURE OPEN  1992.10.16:14.30  1992.10.17:09.05   1.0       48",
                  "  5  FUNCTION  ATAN  1992.10.16:14.30  1992.10.17:09.05   1.0       48",
                  "  6  DATA      TABLES  1992.10.16:14.30  1990.01.02:08.00   1.0       48",
                  "  7  SUM       " + sum_line_tail,
                  // A work outside 0..6 has no kind word: the name follows the number's blanks.
                  "  8  ODDKIND  1992.10.16:14.30  1992.10.17:09.05   1.0       48",
                  "  9  ALIEN  1992.10.16:14.30  1992.10.17:09.05   1.0       48", ""}));
}

TEST(listing_module_line, image_file_in_image_mode_lists_like_lookup) {
    fixture::library lib{.entries = {module("MAINPROG"), sum_entry(), module("SORT", 2)}};
    lib.entries[0].code = {1, 2, 3, 4, 5, 6};
    // In the library file the walk has to get past this external to reach the SUM entry. The size
    // column leaves it out: 48 + 6 code bytes = 54.
    lib.entries[0].externals = {{.name = "SORT", .uses = 2}};
    std::string expected = first_page() + crlf({module_line(1, "PROGRAM   ", "MAINPROG", 54),
                                                "  2  SUM       " + sum_line_tail,
                                                module_line(3, "PROCEDURE ", "SORT", 48), ""});
    EXPECT_EQ(run_listing(lib, "/l").body, expected);
    // The same entries are now laid out as an image and listed with /i. The expected text stays
    // the one the library gave under /l, so the two modes are held to the same lines.
    lib.image = true;
    auto run = run_listing(lib, "/i");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.body, expected);
}

TEST(listing_module_line, compiler_mode_shows_compiler_and_release) {
    // Each text is 18 characters, as long as the source date and its two blanks that it replaces,
    // so the object date keeps its place. The release's point stands at the same position in every
    // row, with the major number growing to the left and the minor to the right. Ids 0 to 5 have
    // fixed texts, with 2 giving KD0344 and 3 giving KD0343, and 6 and 7 show the number itself
    // behind "pack".
    struct {
        std::uint8_t compiler_id, release_major, release_minor;
        std::string_view columns;
    } cases[] = {
        {0, 0, 0, "no id.    0.0     "},  {1, 1, 7, "KD0341    1.7     "},
        {2, 3, 10, "KD0344    3.10    "}, {3, 31, 255, "KD0343   31.255   "},
        {4, 2, 99, "KD0351    2.99    "}, {5, 9, 100, "KD0354    9.100   "},
        {6, 5, 5, "pack 6    5.5     "},  {7, 12, 1, "pack 7   12.1     "},
    };
    for (auto c : cases) {
        auto e = module("CALC");
        e.compiler_id = c.compiler_id;
        e.release_major = c.release_major;
        e.release_minor = c.release_minor;
        auto run = run_listing(fixture::library{.entries = {e, sum_entry()}}, "/c");
        EXPECT_EQ(run.body, first_page(compiler_heading) +
                                crlf({"  1  PROGRAM   CALC  " + std::string(c.columns) +
                                          "1992.10.17:09.05   1.0       48",
                                      // A SUM entry has no compiler columns: its line is LOOKUP's.
                                      "  2  SUM       " + sum_line_tail, ""}))
            << int{c.compiler_id};
    }
}

// The text is eight characters wide: the major number right-aligned in four, then the point and
// the minor number left-aligned in four. So 12 and 10 give "  12" and ".10 ", and 255.255, the
// largest value two bytes allow, still leaves one blank after the object time.
TEST(listing_module_line, version_text_is_a_point_and_the_number_cut_to_four) {
    struct {
        std::uint8_t major, minor;
        std::string_view version;
    } cases[] = {
        {1, 0, "   1.0  "}, {0, 7, "   0.7  "}, {12, 10, "  12.10 "}, {255, 255, " 255.255"}};
    for (auto c : cases) {
        auto e = module("V");
        e.version_major = c.major;
        e.version_minor = c.minor;
        auto run = run_listing(fixture::library{.entries = {e}}, "/l");
        EXPECT_EQ(run.body,
                  first_page() + crlf({"  1  PROGRAM   V  1992.10.16:14.30  1992.10.17:09.05" +
                                           std::string(c.version) + "     48",
                                       ""}))
            << int{c.minor};
    }
}

TEST(listing_module_line, object_time_mark_other_than_10_is_flagged) {
    struct {
        // Mark 10 is the quiet case with no flag. In the others the flag follows the object time
        // directly, ahead of the version text or, in a SUM line, ahead of its eight blanks.
        int mark;
        std::string_view flag;
    } cases[] = {{10, ""}, {3, "?3? <> 10"}, {0, "?0? <> 10"}, {31, "?31? <> 10"}};
    for (auto c : cases) {
        auto e = module("ATAN2", 3);
        e.object_time = pack_time(11, 45, c.mark);
        // The source time's mark is never looked at.
        e.source_time = pack_time(14, 30, 0);
        auto s = sum_entry();
        s.object_time = pack_time(9, 5, c.mark);
        auto run = run_listing(fixture::library{.entries = {e, s}}, "/l");
        // The flag pushes the rest of the line to the right, in SUM lines as well.
        EXPECT_EQ(run.body,
                  first_page() +
                      crlf({"  1  FUNCTION  ATAN2  1992.10.16:14.30  1992.10.17:11.45" +
                                std::string(c.flag) + "   1.0       48",
                            "  2  SUM       " + std::string(30, ' ') + "1992.10.17:09.05" +
                                std::string(c.flag) + std::string(8, ' ') + "     14",
                            ""}))
            << c.mark;
    }
}

// A hash in first place gives an empty name, and a name that fills all twelve bytes needs no hash
// to end it. The raw case has zeros and no hash, so all twelve bytes are shown, zeros included.
// Its strings are built with explicit lengths, 3 and 12, because construction from a plain literal
// would stop at the first zero.
TEST(listing_module_line, names_end_at_the_first_hash_and_take_every_other_byte) {
    struct {
        std::string name;
        bool raw;
        std::string shown;
    } cases[] = {
        {"SORT", false, "SORT"},
        {"AB#CD", false, "AB"},
        {"#HIDDEN", false, ""},
        {"IOPACK12345X", false, "IOPACK12345X"},
        {"lower case", false, "lower case"},
        {std::string("A\0B", 3), true, std::string("A\0B\0\0\0\0\0\0\0\0\0", 12)},
    };
    for (const auto& c : cases) {
        auto e = module(c.name);
        e.raw_name = c.raw;
        auto run = run_listing(fixture::library{.entries = {e}}, "/l");
        EXPECT_EQ(run.body, first_page() + crlf({module_line(1, "PROGRAM   ", c.shown, 48), ""}))
            << c.name;
    }
}

TEST(listing_module_line, twelve_character_name_puts_every_column_under_the_heading) {
    auto e = module("IOPACK12345X", 2);
    e.code = std::vector<std::uint8_t>(1024, 0);
    auto run = run_listing(fixture::library{.entries = {e}}, "/l");
    // The rest of the body starts with the module line. The substr positions below count from 0,
    // one less than the columns named in the next comment.
    auto line = run.body.substr(first_page().size());
    // Columns counted from 1: kind from 6, name from 16, source date from 30, object date from 48,
    // version ending in 71, size in 72 to 78.
    EXPECT_EQ(line.substr(5, 10), "PROCEDURE ");
    EXPECT_EQ(line.substr(15, 12), "IOPACK12345X");
    EXPECT_EQ(line.substr(29, 16), "1992.10.16:14.30");
    EXPECT_EQ(line.substr(47, 16), "1992.10.17:09.05");
    EXPECT_EQ(line.substr(63, 8), "   1.0  ");
    // 44 + 4 + 1024 = 1072, right-aligned in seven and followed directly by the line end.
    EXPECT_EQ(line.substr(71, 9), "   1072\r\n");
    // Position 73 puts "bytes" in columns 74 to 78, so the word ends in the same column as the
    // sizes below it.
    EXPECT_EQ(std::string(lookup_heading).find("bytes"), 73u);
}

// The code length is (pages - 1) * pagesize + last. With 3, 100 and 50 that is 250, which with the
// descriptor's 44 gives 294.
TEST(listing_module_line, size_is_descriptor_length_plus_code_length) {
    struct {
        std::string_view what;
        std::optional<std::uint16_t> pages, pagesize, last, des_length;
        // Four less than the code length, since the two date words count as code: 16 + 4 = 20 in
        // the first case and 246 + 4 = 250 in the second. If the two disagreed, the walk would not
        // land on the next entry.
        std::size_t code_bytes;
        long long size;
    } cases[] = {
        {"pages 1: des_length + last", 1, 512, 20, {}, 16, 64},
        {"several pages", 3, 100, 50, {}, 246, 44 + 250},
        // (0 - 1) * 4 + 8 = 4: the page count is signed in the computation.
        {"pages 0", 0, 4, 8, {}, 0, 48},
        {"a longer descriptor counts whole", {}, {}, {}, 100, 0, 104},
    };
    for (const auto& c : cases) {
        auto e = module("SIZE");
        e.pages = c.pages;
        e.pagesize = c.pagesize;
        e.last = c.last;
        e.des_length = c.des_length;
        e.code = std::vector<std::uint8_t>(c.code_bytes, 0x11);
        // NEXT shows that the length is right for the skip as well as for the column, because its
        // line appears only if the walk arrives exactly at its descriptor.
        auto run = run_listing(fixture::library{.entries = {e, module("NEXT")}}, "/l");
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.body, first_page() + crlf({module_line(1, "PROGRAM   ", "SIZE",
                                                             static_cast<int>(c.size)),
                                                 module_line(2, "PROGRAM   ", "NEXT", 48), ""}))
            << c.what;
    }
}

// (65535 - 1) * 65535 + 65535 overflows 32 bits; the size column shows the true sum, and the skip
// over a code area that long leaves the file: exit code 100 with no message.
TEST(listing_module_line, size_of_a_huge_code_area_is_computed_in_64_bits) {
    // The code length comes to 4294836225, and the descriptor's 44 makes the 4294836269 expected
    // below. That is above 2147483647, the most a signed 32-bit number holds.
    auto e = module("HUGE");
    e.pages = 65535;
    e.pagesize = 65535;
    e.last = 65535;
    for (std::string_view mode : {"/l", "/c", "/i", "/a", "/p"}) {
        auto run = run_listing(fixture::library{.entries = {e, module("NEXT")}}, mode);
        EXPECT_EQ(run.status, 100) << mode;
        ASSERT_TRUE(run.body.ends_with("\r\n")) << mode;
        // The body's last two characters are the final line end, so the search starts one position
        // before them and finds the end of the line above. Two further on, the last line begins.
        auto last_line = run.body.substr(run.body.rfind("\r\n", run.body.size() - 3) + 2);
        // Only the end of the line is compared, because the columns before the size differ between
        // the modes. As this is the last line of the body, nothing was reported after it.
        EXPECT_TRUE(last_line.ends_with(" 4294836269\r\n")) << mode << ": " << last_line;
        EXPECT_EQ(run.body.find("NEXT"), std::string::npos) << mode;
    }
}

} // namespace
