// Every system call of one run in each listing mode, with the library as a named file and on
// standard input, made to fail in turn: the failed operation is reported with its code and the
// library's name, what was written before it stays, every descriptor is closed, and the status is
// the code's low 8 bits. The calls are the POSIX host's own, so the code under test is the code
// users run.
#include <cerrno>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure/error_messages.hpp"
#include "host/raw_file.hpp"
#include "injected_calls.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"

namespace {

// Three entries, one of them a SUM entry, with parameters and externals, so every mode passes
// every kind of read, skip and reposition a few times. The last one's code area reaches past the
// file's first buffer, so skipping it repositions the file (or, on a pipe, reads forward).
fixture::library walk_library(bool image) {
    using fixture::pack_date;
    using fixture::pack_time;
    fixture::library lib;
    lib.image = image;
    lib.entries = {
        {.work = 1,
         .name = "MAIN",
         .source_date = pack_date(1991, 5, 4),
         .source_time = pack_time(10, 30),
         .compiler_id = 2,
         .release_major = 3,
         .release_minor = 1,
         .params = {{5, 4}, {106, 12}},
         .object_date = pack_date(1992, 1, 2),
         .object_time = pack_time(8, 15),
         .code = std::vector<std::uint8_t>(20, 0x4E),
         .externals = {{.name = "PUTLINE", .nparams = 1, .uses = 3}, {.name = "GETKEY", .uses = 1}},
         .tail_count = 2},
        {.work = 0,
         .object_date = pack_date(1992, 1, 3),
         .object_time = pack_time(9, 0),
         .externals = {{.name = "SUMX", .uses = 2}}},
        {.work = 3,
         .name = "SQUARE",
         .params = {{9, 2}},
         .object_date = pack_date(1992, 1, 4),
         .object_time = pack_time(9, 30),
         // Longer than the file's buffer, so the walk repositions the file past it.
         .code = std::vector<std::uint8_t>(raw_file::buffer_size + 70000, 0xA5),
         .externals = {{.name = "MULT", .nparams = 2, .uses = 1}}},
    };
    if (!image) lib.end_mark = 0; // the image file ends at its physical end instead
    return lib;
}

struct walk_case {
    const char* mode;
    std::vector<std::string> arguments;
    std::string library; // the name the listing opens, as the report shows it
    std::string keys;
    bool image = false;
    bool standard_input = false; // the library comes through a pipe on standard input
};

void PrintTo(const walk_case& c, std::ostream* out) {
    *out << c.mode;
}

// The report of check_io for the code, behind the line end that opens it.
std::string io_report(std::uint16_t code, const std::string& name) {
    std::string report = "\r\n**  File I/O Error " + std::to_string(code) + "   ";
    if (std::string_view text = error_message(code); !text.empty())
        report += std::string(text) + "\r\n";
    return report + " File " + name + "\r\n Program terminated.\r\n";
}

// The output with the date and time of the heading left out: a pipe's time is the moment it was
// made, which differs from run to run.
std::string without_stamp(const std::string& output) {
    static const std::regex stamp("( of file: [^\r]*)   [0-9]+-[0-9]+-[0-9]+ +[0-9]+:[0-9]+\r\n");
    return std::regex_replace(output, stamp, "$1\r\n", std::regex_constants::format_first_only);
}

// What failing one call of the clean run must lead to, by the part that call plays in the run.
enum class outcome {
    unchanged,      // the run lists as if nothing had failed
    does_not_exist, // the existence test of the library's name finds nothing
    reported,       // check_io reports the failure under the library's name
    lost_output,    // a write of standard output: what it held is lost
};

// The calls before the open of the listing test whether names exist: a test that failed anyway,
// and any close, change nothing; any other failure there means the library does not exist. A
// pause reads its key from standard input itself.
outcome outcome_of(const fixture::injected_calls& clean, std::size_t index) {
    std::size_t listing_open = 0;
    for (std::size_t i = 0; i < clean.log.size(); ++i) {
        const auto& call = clean.log[i];
        if ((call.kind == fixture::call_kind::open || call.kind == fixture::call_kind::duplicate) &&
            !call.failed)
            listing_open = i;
    }
    const auto& call = clean.log[index];
    if (call.kind == fixture::call_kind::write) return outcome::lost_output;
    // A key read that fails ends the wait, as the end of the input does.
    if (call.kind == fixture::call_kind::read && call.fd == 0) return outcome::unchanged;
    if (index >= listing_open) return outcome::reported;
    if (call.failed || call.kind == fixture::call_kind::close) return outcome::unchanged;
    return outcome::does_not_exist;
}

class fault_walk : public ::testing::TestWithParam<walk_case> {
  protected:
    void SetUp() override {
        const walk_case& c = GetParam();
        library_bytes = fixture::library_bytes(walk_library(c.image));
        if (!c.standard_input) fixture::write_file(dir.path() / c.library, library_bytes);
    }

    // The keys come through a pipe on standard input to the host's own key reader, unless the
    // library takes standard input: the host would then wait at the terminal.
    fixture::run_result run(fixture::injected_calls& calls) {
        const walk_case& c = GetParam();
        std::optional<fixture::replaced_standard_input> input;
        if (c.standard_input)
            input.emplace(fixture::pipe_holding(library_bytes));
        else
            input.emplace(fixture::pipe_holding(c.keys));
        fixture::run_options options;
        if (c.standard_input) options.keys = c.keys;
        fixture::run_result result =
            fixture::run_through(calls, c.arguments, options, !c.standard_input);
        result.output = without_stamp(result.output);
        return result;
    }

    fixture::temp_dir dir;
    std::vector<std::uint8_t> library_bytes;
};

TEST_P(fault_walk, every_failed_call_is_reported_and_ends_with_its_code) {
    const walk_case& c = GetParam();
    fixture::injected_calls clean_calls;
    fixture::run_result clean = run(clean_calls);
    ASSERT_EQ(clean.status, 0) << clean.output;
    ASSERT_EQ(clean_calls.open_now(), 0);
    ASSERT_TRUE(clean.output.ends_with("--   end of job.\r\n\r\n"));
    for (fixture::call_kind kind :
         {fixture::call_kind::read, fixture::call_kind::write, fixture::call_kind::fstat,
          fixture::call_kind::close,
          c.standard_input ? fixture::call_kind::duplicate : fixture::call_kind::open})
        EXPECT_GT(clean_calls.count_of(kind), 0u)
            << fixture::name_of(kind) << ": the walk would test nothing";
    // A named file is repositioned past the code area it does not dump; a stream reads forward.
    if (!c.standard_input && std::string_view(c.mode) != "detail") {
        EXPECT_GT(clean_calls.count_of(fixture::call_kind::lseek), 0u);
    }

    std::vector<std::uint32_t> seen(static_cast<std::size_t>(fixture::call_kind::count));
    for (std::size_t index = 0; index < clean_calls.log.size(); ++index) {
        const fixture::call_kind kind = clean_calls.log[index].kind;
        const std::uint32_t nth = ++seen[static_cast<std::size_t>(kind)];
        const outcome expected = outcome_of(clean_calls, index);
        // EACCES and EIO, as DOS codes 5 and 30.
        for (int error : {EACCES, EIO}) {
            const std::uint16_t code = error == EACCES ? 5 : 30;
            SCOPED_TRACE(std::string(fixture::name_of(kind)) + " #" + std::to_string(nth) +
                         " fails with " + std::to_string(code));
            fixture::injected_calls calls;
            calls.fail({kind, nth, error});
            fixture::run_result failed = run(calls);
            EXPECT_EQ(calls.open_now(), 0) << "a descriptor was left open";
            switch (expected) {
            case outcome::unchanged:
                EXPECT_EQ(failed.status, 0);
                EXPECT_EQ(failed.output, clean.output);
                continue;
            case outcome::does_not_exist:
                EXPECT_EQ(failed.output, "*** File does not exist: " + c.library + "\r\n");
                EXPECT_EQ(failed.status, 2);
                continue;
            case outcome::reported:
            case outcome::lost_output:
                break;
            }
            EXPECT_EQ(failed.status, code & 0xFF);
            const std::string report = io_report(code, c.library);
            std::size_t at = failed.output.rfind(report);
            if (expected == outcome::lost_output && at == std::string::npos) {
                // The write that failed was the last: its output is lost, and only the status
                // tells.
                EXPECT_EQ(nth, clean_calls.count_of(kind));
                EXPECT_EQ(failed.output_failure, code);
                EXPECT_TRUE(clean.output.starts_with(failed.output)) << failed.output;
                continue;
            }
            ASSERT_NE(at, std::string::npos) << failed.output;
            EXPECT_EQ(at + report.size(), failed.output.size()) << "nothing after the report";
            EXPECT_TRUE(clean.output.starts_with(failed.output.substr(0, at)))
                << "the output before the report is not the listing's start:\n"
                << failed.output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    each_mode, fault_walk,
    ::testing::Values(walk_case{"lookup", {"demo.p22"}, "demo.p22", ""},
                      walk_case{"all", {"demo.p22", "/a"}, "demo.p22", ""},
                      walk_case{"image", {"demo.b22", "/i"}, "demo.b22", "", true},
                      walk_case{"params", {"demo.p22", "/p"}, "demo.p22", ""},
                      walk_case{"compiler", {"demo.p22", "/c"}, "demo.p22", ""},
                      walk_case{"detail", {"demo.p22", "/d"}, "demo.p22", ""},
                      // Each pause writes out the output, so a write can fail mid-listing.
                      walk_case{"all_paused", {"demo.p22", "/a/t"}, "demo.p22", "abc"},
                      // No name: the library is read from standard input, a stream without size or
                      // repositioning.
                      walk_case{"lookup_on_standard_input", {""}, "", "", false, true},
                      walk_case{"all_on_standard_input", {"/a"}, "", "", false, true},
                      walk_case{"image_on_standard_input", {"/i"}, "", "", true, true},
                      walk_case{"params_on_standard_input", {"/p"}, "", "", false, true},
                      walk_case{"compiler_on_standard_input", {"/c"}, "", "", false, true},
                      walk_case{"detail_on_standard_input", {"/d"}, "", "", false, true},
                      walk_case{"all_paused_on_standard_input", {"/a/t"}, "", "abc", false, true}),
    [](const ::testing::TestParamInfo<walk_case>& info) { return std::string(info.param.mode); });

} // namespace
