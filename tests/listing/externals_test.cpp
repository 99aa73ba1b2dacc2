// The externals walk: ALL lines, the count warnings, the wait on an external with many uses and
// the pause of /t, in every mode that walks the section; IMAGE mode never reads it.
#include <gtest/gtest.h>

#include "listing_fixture.hpp"
#include "run_in_process.hpp"

namespace {
using namespace listing_test;

const std::string sum_line_2 =
    "  2  SUM       " + std::string(30, ' ') + "1992.10.17:09.05" + std::string(8, ' ') + "     14";

TEST(listing_externals, all_mode_lists_each_external_with_its_uses) {
    auto main = module("MAINPROG");
    main.code = {1, 2, 3};
    main.externals = {{.name = "SORT", .nparams = 2, .uses = 3},
                      {.name = "SQRT", .uses = 1},
                      {.name = "LONGNAME1234", .nparams = 1, .uses = 1000},
                      {.name = "", .uses = 0},
                      {.name = "BUSY", .uses = 4000}};
    main.tail_count = 3;
    auto sum = sum_entry();
    sum.externals = {{.name = "INIT", .uses = 12}};
    fixture::library lib{.entries = {main, sum, module("LEAF", 3)}};
    auto run = run_listing(lib, "/a");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.key_waits, 0); // 4000 uses are not too many
    // The size column leaves the externals section out.
    EXPECT_EQ(run.body,
              first_page() + crlf({module_line(1, "PROGRAM   ", "MAINPROG", 51),
                                   "               SORT  external called   3 time(s)",
                                   "               SQRT  external called   1 time(s)",
                                   "               LONGNAME1234  external called 1000 time(s)",
                                   "                 external called   0 time(s)",
                                   "               BUSY  external called 4000 time(s)", sum_line_2,
                                   "               INIT  external called  12 time(s)",
                                   module_line(3, "FUNCTION  ", "LEAF", 48), ""}));
    // Every other mode walks the same section silently.
    for (std::string_view mode : {"/l", "/c"}) {
        auto quiet = run_listing(lib, mode);
        EXPECT_EQ(quiet.status, 0) << mode;
        EXPECT_EQ(quiet.body.find("external called"), std::string::npos) << mode;
    }
}

std::vector<fixture::external> many_externals(std::size_t count) {
    return std::vector<fixture::external>(count, fixture::external{.name = "E", .uses = 1});
}

TEST(listing_externals, counts_above_12000_are_reported_and_the_walk_goes_on) {
    struct {
        std::size_t ext_count;
        std::uint16_t tail_count;
        std::vector<std::string> warnings;
    } cases[] = {
        {12000, 12000, {}},
        {12001, 0, {"*** externals : 12001"}},
        {0, 12001, {"*** externals : 12001"}},
        {12001, 65535, {"*** externals : 12001", "*** externals : 65535"}},
    };
    for (const auto& c : cases) {
        auto e = module("WIDE");
        e.externals = many_externals(c.ext_count);
        e.tail_count = c.tail_count;
        auto run = run_listing(fixture::library{.entries = {e, module("NEXT")}}, "/l");
        std::vector<std::string> lines{module_line(1, "PROGRAM   ", "WIDE", 48)};
        lines.insert(lines.end(), c.warnings.begin(), c.warnings.end());
        lines.push_back(module_line(2, "PROGRAM   ", "NEXT", 48));
        lines.push_back("");
        EXPECT_EQ(run.status, 0) << c.ext_count << " " << c.tail_count;
        EXPECT_EQ(run.body, first_page() + crlf(lines)) << c.ext_count << " " << c.tail_count;
        EXPECT_EQ(run.key_waits, 0);
    }
}

// Above 4000 uses: a line with the external's parameter count and uses, the prompt and a wait for
// a key. No line end follows the key, so the next output continues on the prompt's line.
TEST(listing_externals, more_than_4000_uses_waits_for_a_key_and_keeps_the_prompt_line_open) {
    auto e = module("CALLER");
    e.externals = {{.name = "BUSY", .nparams = 2, .uses = 4001}, {.name = "CALM", .uses = 1}};
    fixture::library lib{.entries = {e, module("NEXT")}};

    auto all = run_listing(lib, "/a", "x");
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.key_waits, 1);
    EXPECT_EQ(all.body, first_page() +
                            crlf({module_line(1, "PROGRAM   ", "CALLER", 48),
                                  "               BUSY  external called 4001 time(s)",
                                  " no of params , no uf uses 2  4001"}) +
                            "press any to continue " +
                            crlf({"               CALM  external called   1 time(s)",
                                  module_line(2, "PROGRAM   ", "NEXT", 48), ""}));

    auto lookup = run_listing(lib, "/l", "x");
    EXPECT_EQ(lookup.key_waits, 1);
    EXPECT_EQ(lookup.body, first_page() +
                               crlf({module_line(1, "PROGRAM   ", "CALLER", 48),
                                     " no of params , no uf uses 2  4001"}) +
                               "press any to continue " +
                               crlf({module_line(2, "PROGRAM   ", "NEXT", 48), ""}));

    // Ctrl-C at the wait is a normal stop with 255: nothing more is written, nothing reported.
    auto broken = run_listing(lib, "/l", "\x03");
    EXPECT_EQ(broken.status, 255);
    EXPECT_EQ(broken.body, first_page() +
                               crlf({module_line(1, "PROGRAM   ", "CALLER", 48),
                                     " no of params , no uf uses 2  4001"}) +
                               "press any to continue ");
}

TEST(listing_externals, pause_of_t_follows_every_entry_in_every_mode_but_image) {
    auto e = module("FIRST");
    e.externals = {{.name = "SUB", .uses = 1}};
    e.tail_count = 2;
    fixture::library lib{.entries = {e, sum_entry()}};
    std::string pause_2 = crlf({" no of externals  2", "press any to continue "});
    std::string pause_0 = crlf({" no of externals  0", "press any to continue "});

    auto lookup = run_listing(lib, "/l/t", "ab");
    EXPECT_EQ(lookup.status, 0);
    EXPECT_EQ(lookup.key_waits, 2);
    EXPECT_EQ(lookup.body, first_page() + crlf({module_line(1, "PROGRAM   ", "FIRST", 48)}) +
                               pause_2 + crlf({sum_line_2}) + pause_0 + "\r\n");

    for (std::string_view mode : {"/a/t", "/p/t", "/c/t", "/d/t"}) {
        auto run = run_listing(lib, mode);
        EXPECT_EQ(run.status, 0) << mode;
        EXPECT_EQ(run.key_waits, 2) << mode;
        auto first = run.body.find(pause_2);
        EXPECT_NE(first, std::string::npos) << mode;
        EXPECT_NE(run.body.find(pause_0, first), std::string::npos) << mode;
    }

    // With a tail count above 12000 the warning comes first, then the pause.
    auto wide = module("WIDE");
    wide.tail_count = 12001;
    auto warned = run_listing(fixture::library{.entries = {wide}}, "/t");
    EXPECT_EQ(warned.body, first_page() + crlf({module_line(1, "PROGRAM   ", "WIDE", 48),
                                                "*** externals : 12001", " no of externals  12001",
                                                "press any to continue ", ""}));

    // A crosslinked image has no externals section: IMAGE mode never pauses.
    lib.image = true;
    auto image = run_listing(lib, "/i/t");
    EXPECT_EQ(image.status, 0);
    EXPECT_EQ(image.key_waits, 0);
    EXPECT_EQ(image.body,
              first_page() + crlf({module_line(1, "PROGRAM   ", "FIRST", 48), sum_line_2, ""}));
}

// In any mode but IMAGE the bytes behind a code area are an externals section, whatever the file
// is: in an image, the next entry's des_length (10) is taken as ext_count, and the walk runs into
// the end of the file inside the second "external".
TEST(listing_externals, image_file_listed_as_a_library_walks_its_bytes_as_externals) {
    fixture::library lib{.entries = {module("FIRST"), sum_entry()}, .image = true};
    auto run = run_listing(lib, "/l");
    EXPECT_EQ(run.status, 100);
    auto lines = fixture::report_lines(run.body);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], module_line(1, "PROGRAM   ", "FIRST", 48));
    EXPECT_EQ(lines[3], "**  Called from RIZIZAZI  ");
    EXPECT_TRUE(
        lines[4].starts_with("*** Runtime error ( 100): Read past end of file,  called from "));
    EXPECT_EQ(lines[5], " Program terminated.");
}

} // namespace
