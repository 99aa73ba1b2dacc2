// How a listing ends early: damaged entries, a file that ends inside an entry, a skip out of the
// file, the descriptor-length warning; and that no input makes the walk move backward.
#include <gtest/gtest.h>

#include <regex>

#include "host/raw_file.hpp"
#include "listing_fixture.hpp"
#include "memory_files.hpp"
#include "run_in_process.hpp"

namespace {
using namespace listing_test;

constexpr std::string_view all_modes[] = {"/l", "/a", "/i", "/p", "/c", "/d"};

// The three lines of the report of a read past the end, the first continuing the line it
// interrupted.
void expect_read_past_end_report(const listing_run& run, std::string_view before) {
    EXPECT_EQ(run.status, 100);
    ASSERT_TRUE(run.body.starts_with(before)) << run.body;
    std::string report = run.body.substr(before.size());
    std::regex three_lines("\\*\\*  Called from RIZIZAZI  \r\n"
                           "\\*\\*\\* Runtime error \\( 100\\): Read past end of file,  called "
                           "from [0-9A-F]{4}:[0-9A-F]{4}\r\n"
                           " Program terminated\\.\r\n");
    EXPECT_TRUE(std::regex_match(report, three_lines)) << report;
}

TEST(listing_stops, truncated_entry_raises_fault_100_with_the_three_line_report) {
    auto bytes = fixture::library_bytes({.entries = {module("WHOLE")}});
    auto cut = fixture::entry_bytes(module("CUT"), false);
    bytes.insert(bytes.end(), cut.begin(), cut.begin() + 3); // des_length and one byte of pages
    auto run = run_listing(bytes, "/l");
    expect_read_past_end_report(run,
                                first_page() + crlf({module_line(1, "PROGRAM   ", "WHOLE", 48)}));
}

// The first `size` bytes of an entry.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// A read that comes up short in the middle of a line: the report's first line continues it.
TEST(listing_stops, fault_lands_on_the_unfinished_line) {
    std::string sum_start = "  1  SUM       " + std::string(30, ' ');
    std::string named_start = "  1  PROGRAM   CUT  1992.10.16:14.30  ";
    auto params = module("CUT");
    params.params = {{5, 4}, {5, 4}};
    auto short_code = module("CUT");
    short_code.last = 40;
    short_code.code = {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D};
    struct {
        std::string_view what, mode;
        std::vector<std::uint8_t> bytes;
        std::string before;
    } cases[] = {
        // The file ends right behind the descriptor: the object date cannot be read.
        {"SUM entry", "/l", cut(fixture::entry_bytes(sum_entry(), true), 10),
         first_page() + sum_start},
        {"named entry", "/l", cut(fixture::entry_bytes(module("CUT"), true), 44),
         first_page() + named_start},
        {"named entry, COMPILER", "/c", cut(fixture::entry_bytes(module("CUT"), true), 44),
         first_page(compiler_heading) + "  1  PROGRAM   CUT  no id.    0.0     "},
        // The file ends inside the second parameter pair.
        {"parameter list", "/p", cut(fixture::entry_bytes(params, true), 44 + 6),
         first_page() + named_start},
        // The code area is longer than the rest of the file: the dump stops at the first byte
        // that cannot be read.
        {"code area", "/d", fixture::entry_bytes(short_code, true),
         "\r\n" +
             crlf({detail_heading,
                   "  1  CUT      1    512     40    0   00    0   00         0      0",
                   dump_heading}) +
             "      00    date    time    04  05  06  07    08  09  0A  0B  0C  0D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what));
        expect_read_past_end_report(run_listing(c.bytes, c.mode), c.before);
    }
}

// Cut a two-entry library after every byte of its second entry: each cut ends the run with status
// 100, never with 0, never hanging, and the first entry's lines always stand first.
TEST(listing_stops, every_truncation_of_an_entry_ends_with_status_100) {
    auto second = module("SECOND");
    second.params = {{5, 4}};
    second.code = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    second.externals = {{.name = "EXT", .nparams = 1, .uses = 2}};
    second.tail_count = 1;
    for (std::string_view mode : all_modes) {
        bool image = mode == "/i";
        auto first = fixture::entry_bytes(module("FIRST"), image);
        auto rest = fixture::entry_bytes(second, image);
        std::vector<std::uint8_t> whole = first;
        auto alone = run_listing(whole, mode).body;
        ASSERT_TRUE(alone.ends_with("\r\n\r\n"));
        std::string first_lines = alone.substr(0, alone.size() - 2);
        for (std::size_t keep = 1; keep < rest.size(); ++keep) {
            std::vector<std::uint8_t> bytes = first;
            bytes.insert(bytes.end(), rest.begin(),
                         rest.begin() + static_cast<std::ptrdiff_t>(keep));
            auto run = run_listing(bytes, mode);
            EXPECT_EQ(run.status, 100) << mode << " " << keep;
            EXPECT_TRUE(run.body.starts_with(first_lines)) << mode << " " << keep;
        }
    }
}

// A skip that would end behind the end of the file stops with exit code 100 and no message; what
// was written before stays.
TEST(listing_stops, skip_out_of_the_file_stops_silently_with_100) {
    auto long_code = module("M");
    long_code.last = 1000;
    auto many_params = module("M");
    many_params.externals = {{.name = "X", .nparams_written = 1000}};
    auto many_uses = module("M");
    many_uses.externals = {{.name = "X", .uses_written = 1000}};
    auto tail = module("M");
    tail.tail_count = 5;
    auto cut_tail = fixture::entry_bytes(tail, false);
    cut_tail.resize(cut_tail.size() - 8);
    struct {
        std::string_view what, mode;
        std::vector<std::uint8_t> bytes;
        std::string body;
    } cases[] = {
        {"code area", "/l", fixture::entry_bytes(long_code, false),
         first_page() + crlf({module_line(1, "PROGRAM   ", "M", 1044)})},
        {"code area, IMAGE", "/i", fixture::entry_bytes(long_code, true),
         first_page() + crlf({module_line(1, "PROGRAM   ", "M", 1044)})},
        {"parameter records", "/a", fixture::entry_bytes(many_params, false),
         first_page() + crlf({module_line(1, "PROGRAM   ", "M", 48)})},
        {"call records", "/a", fixture::entry_bytes(many_uses, false),
         first_page() + crlf({module_line(1, "PROGRAM   ", "M", 48),
                              "               X  external called 1000 time(s)"})},
        {"trailing records", "/t", cut_tail,
         first_page() + crlf({module_line(1, "PROGRAM   ", "M", 48), " no of externals  5",
                              "press any to continue "})},
    };
    for (const auto& c : cases) {
        auto run = run_listing(c.bytes, c.mode);
        EXPECT_EQ(run.status, 100) << c.what;
        EXPECT_EQ(run.body, c.body) << c.what;
    }
}

// An entry that would move the walk backward is damage: one line with its offset, exit code 100,
// written before anything of the entry.
TEST(listing_stops, damaged_entries_end_the_walk) {
    auto entry = [](auto change) {
        auto e = module("BAD");
        change(e);
        return e;
    };
    auto sum = [](std::uint16_t des_length) {
        auto e = sum_entry();
        e.des_length = des_length;
        return e;
    };
    struct {
        std::string_view what;
        fixture::module_entry e;
        std::string_view damaged_in; // the modes whose option letters are listed here
    } cases[] = {
        {"code_length 3", entry([](auto& e) { e.last = 3; }), "laipcd"},
        {"code_length 0 from pages 0", entry([](auto& e) {
             e.pages = 0;
             e.last = 512;
         }),
         "laipcd"},
        {"code_length 4", entry([](auto& e) { e.last = 4; }), ""},
        {"SUM code_length 3",
         [] {
             auto e = sum_entry();
             e.last = 3;
             return e;
         }(),
         "laipcd"},
        {"des_length 43", entry([](auto& e) { e.des_length = 43; }), "laipcd"},
        {"des_length 44", entry([](auto& e) { e.des_length = 44; }), ""},
        // The parameter list is only read in PARAMS mode.
        {"des_length short of 3 parameters", entry([](auto& e) { e.nparams = 3; }), "p"},
        {"des_length holds 3 parameters", entry([](auto& e) {
             e.nparams = 3;
             e.des_length = 56;
         }),
         ""},
        // Only DETAIL mode moves to entry_start + des_length in a SUM entry.
        {"SUM des_length 9", sum(9), "d"},
        {"SUM des_length 4", sum(4), "d"},
        {"SUM des_length 10", sum(10), ""},
        // More than 30 parameters keep their own stop in PARAMS mode.
        {"des_length 20 with 31 parameters", entry([](auto& e) {
             e.nparams = 31;
             e.des_length = 20;
         }),
         "laicd"},
    };
    for (const auto& c : cases) {
        for (std::string_view mode : all_modes) {
            SCOPED_TRACE(std::string(c.what) + " " + std::string(mode));
            bool image = mode == "/i";
            auto first = fixture::entry_bytes(module("OK"), image);
            auto alone = run_listing(first, mode).body;
            std::string first_lines = alone.substr(0, alone.size() - 2);
            auto bytes = first;
            auto bad = fixture::entry_bytes(c.e, image);
            bytes.insert(bytes.end(), bad.begin(), bad.end());
            auto run = run_listing(bytes, mode);
            if (c.damaged_in.find(mode[1]) != std::string_view::npos) {
                EXPECT_EQ(run.status, 100);
                EXPECT_EQ(run.body, first_lines + crlf({"*** damaged module entry at offset " +
                                                        std::to_string(first.size())}));
            } else if (c.what.ends_with("31 parameters")) {
                EXPECT_EQ(run.status, 2);
                EXPECT_EQ(
                    run.body,
                    first_lines +
                        "  2  PROGRAM   BAD  1992.10.16:14.30  too many parameters (31 in BAD\r\n");
            } else {
                EXPECT_EQ(run.status, 0);
                EXPECT_EQ(run.body.find("damaged"), std::string::npos);
                EXPECT_TRUE(run.body.starts_with(first_lines));
                EXPECT_GT(run.body.size(), alone.size());
            }
        }
    }
}

// A descriptor length from 32001 to 32767 is reported with the module's name and waits for a
// key; the entry is then listed like any other. 32768 ends the library.
TEST(listing_stops, long_descriptor_is_reported_and_waits_for_a_key) {
    struct {
        std::uint16_t des_length;
        std::string warning;
    } cases[] = {{32000, ""},
                 {32001, "!  descriptor length : 32001   LONGDESC\r\npress any to continue \r\n"},
                 {32767, "!  descriptor length : 32767   LONGDESC\r\npress any to continue \r\n"}};
    for (const auto& c : cases) {
        auto e = module("LONGDESC");
        e.des_length = c.des_length;
        auto run = run_listing(fixture::library{.entries = {e}}, "/l", "k");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.key_waits, c.warning.empty() ? 0 : 1);
        // The warning is not counted: it stands above the page heading.
        EXPECT_EQ(run.body,
                  c.warning + first_page() +
                      crlf({module_line(1, "PROGRAM   ", "LONGDESC", c.des_length + 4), ""}))
            << c.des_length;
    }
    auto e = module("LONGDESC");
    e.des_length = 32768;
    EXPECT_EQ(run_listing(fixture::library{.entries = {e}}, "/l").body, "\r\n");

    // A SUM entry has no name to show; DETAIL mode finds its code area behind the long descriptor.
    auto s = sum_entry();
    s.des_length = 32001;
    auto run = run_listing(fixture::library{.entries = {s}}, "/d");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.key_waits, 1);
    EXPECT_TRUE(
        run.body.starts_with("!  descriptor length : 32001   \r\npress any to continue \r\n\r\n" +
                             std::string(detail_heading)))
        << run.body;
}

// Large code areas and records, so that the walk has to reposition the file: in every mode each
// read or reposition starts at or behind the end of the one before, and the modes that skip the
// code areas read much less than the file holds.
TEST(listing_stops, walk_only_moves_forward) {
    auto e = module("BIG");
    e.code = std::vector<std::uint8_t>(8 * raw_file::buffer_size, 0x42);
    e.externals = {{.name = "EXT", .nparams = 20000, .uses = 30000}};
    e.tail_count = 20000;
    for (std::string_view mode : all_modes) {
        SCOPED_TRACE(std::string(mode));
        fixture::library lib{.entries = {e, sum_entry(), e, module("LAST")}, .image = mode == "/i"};
        auto bytes = fixture::library_bytes(lib);
        memory_file_system files;
        files.add_file("lib.p22", {bytes.begin(), bytes.end()});
        fixture::run_options options;
        options.files = &files;
        auto result = fixture::run_in_process({"lib.p22", std::string(mode) + "/q"}, options);
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.output.find("LAST"), std::string::npos);
        std::int64_t reached = 0;
        std::size_t read = 0;
        for (const auto& access : files.log) {
            EXPECT_GE(access.position, reached);
            reached = access.position + static_cast<std::int64_t>(access.count);
            read += access.count;
        }
        // Only DETAIL reads the code areas.
        if (mode != "/d") {
            EXPECT_LT(read, bytes.size() / 2);
        } else {
            EXPECT_GE(read, 2 * e.code.size());
        }
    }
}

} // namespace
