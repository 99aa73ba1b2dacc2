// Failures of the POSIX host's own system calls on real files, on their way to the reports of
// check_io and of a run-time fault: a close that fails while a failure is being reported, and a
// failed open of the listing as the whole program reports it.
#include <cerrno>
#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "failure/check_io.hpp"
#include "failure/end_of_program.hpp"
#include "failure/failure_state.hpp"
#include "failure/report_runtime_error.hpp"
#include "failure/stop.hpp"
#include "host/host_context.hpp"
#include "host/posix/posix_files.hpp"
#include "host/raw_file.hpp"
#include "injected_calls.hpp"
#include "library/library_file.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"
#include "test_console.hpp"

namespace {

// The failure handling's pieces on the POSIX host's files through injected calls, with a
// registered, open file lib.p22 in a fresh directory.
struct injected_host {
    injected_host() {
        dir.write("lib.p22", std::vector<std::uint8_t>{1, 2, 3});
        open_file(*host, failure.open_files, file, "lib.p22");
    }
    const std::string& output() {
        host->out.flush();
        return sink.text;
    }

    fixture::temp_dir dir;
    fixture::injected_calls calls;
    posix_file_system files{calls};
    fixture::string_sink sink;
    fixture::string_keys keys;
    std::unique_ptr<host_context> host = std::make_unique<host_context>(files, sink, keys);
    failure_state failure;
    raw_file file;
};

TEST(check_io, a_failed_close_while_reporting_drops_the_last_line_and_still_stops) {
    injected_host h;
    h.calls.fail({fixture::call_kind::close, 1, EBADF});
    h.host->pending.set(5);
    try {
        check_io(*h.host, h.failure, h.file);
        ADD_FAILURE() << "check_io returned";
    } catch (const program_stop& stop) {
        EXPECT_EQ(stop.exit_code, 5);
    }
    EXPECT_FALSE(h.file.is_open());
    EXPECT_EQ(h.calls.open_now(), 0) << "the descriptor is gone all the same";
    EXPECT_EQ(h.output(), "\r\n**  File I/O Error 5   File access denied\r\n File lib.p22\r\n");
}

// The line of the end of the program for a new fault with a three-digit code.
std::regex new_fault_line(std::string_view code) {
    return std::regex("Runtime error " + std::string(code) + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
}

// An exit procedure that reports the pending fault, as the main program's does.
void report_fault(void* host) {
    auto& h = *static_cast<injected_host*>(host);
    report_runtime_error(*h.host, h.failure, "caller");
}

TEST(runtime_report, a_failed_close_during_the_report_becomes_the_fault_to_end_with) {
    injected_host h;
    exit_procedure saved;
    install_exit_procedure(h.failure.chain, saved, {report_fault, &h});
    h.calls.fail({fixture::call_kind::close, 1, EBADF});
    EXPECT_EQ(end_of_program(*h.host, h.failure, {100, {0x0003, 0x001F}}), 6);
    const std::string& output = h.sink.text;
    const std::string report_start =
        "caller\r\n*** Runtime error ( 100): Read past end of file,  called from 0003:001F\r\n";
    ASSERT_TRUE(output.starts_with(report_start)) << output;
    EXPECT_TRUE(std::regex_match(output.substr(report_start.size()), new_fault_line("006")))
        << output;
    EXPECT_EQ(h.calls.open_now(), 0);
}

TEST(runtime_report, a_failed_close_of_the_library_before_the_report_ends_with_its_code) {
    fixture::temp_dir dir;
    // The second entry is cut off inside its descriptor, so the listing ends in a read past the
    // end of the file.
    fixture::library lib;
    lib.entries.push_back({.name = "ONE", .code = {1, 2, 3, 4, 5, 6, 7, 8}});
    lib.entries.push_back({.name = "TWO"});
    std::vector<std::uint8_t> bytes = fixture::library_bytes(lib);
    bytes.resize(bytes.size() - 40);
    fixture::write_file(dir.path() / "demo.p22", bytes);
    fixture::injected_calls clean_calls;
    fixture::run_result clean = fixture::run_through(clean_calls, {"demo.p22", "/q"});
    const std::string listing = clean.output.substr(0, clean.output.find("**  Called"));

    // The closes are the probe's and then the main program's, while the fault is pending: the code
    // it leaves makes the report's first line drop, and the check behind it raises a new fault.
    fixture::injected_calls calls;
    calls.fail({fixture::call_kind::close, 2, EACCES});
    fixture::run_result result = fixture::run_through(calls, {"demo.p22", "/q"});
    EXPECT_EQ(result.status, 5);
    ASSERT_TRUE(result.output.starts_with(listing)) << result.output;
    EXPECT_TRUE(std::regex_match(result.output.substr(listing.size()), new_fault_line("005")))
        << result.output;
    EXPECT_EQ(calls.open_now(), 0);
}

TEST(check_io, a_failed_open_of_the_listing_is_reported_with_the_code_of_its_host_error) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "demo.p22", {{{.name = "ONE"}}});
    struct {
        fixture::call_fault fault;
        std::string report;
        int status;
    } cases[] = {
        // The second open is the listing's: the first is the probe of file_exists.
        {{fixture::call_kind::open, 2, EACCES}, "**  File I/O Error 5   File access denied\r\n", 5},
        {{fixture::call_kind::open, 2, EMFILE},
         "**  File I/O Error 4   Too many open files\r\n",
         4},
        // The open's own test for a directory.
        {{fixture::call_kind::fstat, 2, EIO}, "**  File I/O Error 30   ", 30},
    };
    for (const auto& c : cases) {
        fixture::injected_calls calls;
        calls.fail(c.fault);
        fixture::run_result result = fixture::run_through(calls, {"demo.p22", "/q"});
        EXPECT_TRUE(result.output.starts_with("\r\n\r\n" + c.report)) << result.output;
        EXPECT_TRUE(result.output.ends_with(" File demo.p22\r\n Program terminated.\r\n"))
            << result.output;
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(calls.open_now(), 0);
    }
}

} // namespace
