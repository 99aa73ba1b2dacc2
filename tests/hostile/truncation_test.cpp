// A two-entry library cut at every byte, listed in every mode from a file and from a pipe: a cut
// at an entry boundary is a shorter library and lists normally; any other cut stops with 100,
// after exactly the lines the whole library gives up to that point.
#include <gtest/gtest.h>

#include <regex>

#include "hostile_support.hpp"

namespace {

using fixture::pack_date;
using fixture::pack_time;

fixture::library two_entries(bool image) {
    fixture::module_entry program{
        .work = 1,
        .name = "LEDGER",
        .source_date = pack_date(1991, 3, 14),
        .source_time = pack_time(10, 22),
        .params = {{5, 4}, {106, 2}},
        .object_date = pack_date(1991, 3, 15),
        .object_time = pack_time(8, 5),
        .code = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
        .externals = {{.name = "POSTITEM", .nparams = 2, .uses = 3},
                      {.name = "ROUNDCT", .nparams = 0, .uses = 1}},
        .tail_count = 1};
    fixture::module_entry data{.work = 6,
                               .name = "RATETAB",
                               .entry_aux = pack_date(1993, 2, 11),
                               .entry = pack_time(16, 40),
                               .object_time = pack_time(9, 0),
                               .code = {0xAA, 0xBB},
                               .tail_count = 2};
    return {.entries = {program, data}, .image = image};
}

// The report of a short read, which ends the output.
const std::regex short_read_report("\\*\\*  Called from RIZIZAZI  \r\n"
                                   "\\*\\*\\* Runtime error \\( 100\\): Read past end of file,  "
                                   "called from [0-9A-F]{4}:[0-9A-F]{4}\r\n"
                                   " Program terminated\\.\r\n");

TEST(hostile_truncation, every_cut_lists_what_is_there_then_stops_with_100) {
    for (bool from_input : {false, true}) {
        for (unsigned mode = hostile::lookup; mode <= hostile::detail; ++mode) {
            const bool image = mode == hostile::image;
            const fixture::library lib = two_entries(image);
            const std::vector<std::uint8_t> bytes = fixture::library_bytes(lib);
            const std::size_t first_end = fixture::entry_bytes(lib.entries[0], image).size();
            const hostile::list_options how{.from_input = from_input};
            const hostile::listing whole = hostile::list_bytes(bytes, mode, how);
            ASSERT_EQ(whole.status, 0) << whole.output;

            for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
                SCOPED_TRACE(std::string(hostile::mode_names[mode]) +
                             (from_input ? " from a pipe" : " from a file") + ", cut at " +
                             std::to_string(cut) + " of " + std::to_string(bytes.size()));
                std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + cut);
                const hostile::listing run = hostile::list_bytes(part, mode, how);
                EXPECT_TRUE(hostile::sound(run));
                if (cut == 0 || cut == first_end) {
                    EXPECT_EQ(run.status, 0) << run.output;
                    continue;
                }
                EXPECT_EQ(run.status, 100) << run.output;
                // A short read is reported at the end; a skip out of the file stops silently.
                std::size_t report = run.output.find("**  Called from RIZIZAZI  ");
                std::string before = run.output.substr(0, report);
                EXPECT_EQ(whole.output.compare(0, before.size(), before), 0)
                    << "the lines before the stop differ from the whole library's:\n"
                    << run.output;
                if (report != std::string::npos) {
                    EXPECT_TRUE(std::regex_match(run.output.substr(report), short_read_report))
                        << run.output;
                }
            }
        }
    }
}

} // namespace
