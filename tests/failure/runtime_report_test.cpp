// The report of a run-time fault: its caller line, code, text and address, the files it closed;
// and what happens when the report itself cannot be written.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "direct_host.hpp"
#include "failure/end_of_program.hpp"
#include "failure/report_runtime_error.hpp"
#include "failure/stop.hpp"
#include "host/raw_file.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"

namespace {

// A library whose second entry is cut off inside its descriptor: every mode reads past its end
// before writing anything of that entry.
void write_cut_library(const fixture::temp_dir& dir, const char* name = "demo.p22") {
    fixture::library lib;
    lib.entries.push_back({.name = "ONE", .code = {1, 2, 3, 4, 5, 6, 7, 8}});
    lib.entries.push_back({.name = "TWO"});
    std::vector<std::uint8_t> bytes = fixture::library_bytes(lib);
    bytes.resize(bytes.size() - 40);
    fixture::write_file(dir.path() / name, bytes);
}

const std::regex fault_100_report("([^]*)"
                                  "\\*\\*  Called from RIZIZAZI  \r\n"
                                  "\\*\\*\\* Runtime error \\( 100\\): Read past end of file,  "
                                  "called from ([0-9A-F]{4}:[0-9A-F]{4})\r\n"
                                  " Program terminated\\.\r\n");

TEST(runtime_report, a_read_past_the_end_gives_three_lines_and_status_100) {
    fixture::temp_dir dir;
    write_cut_library(dir);
    fixture::run_result clean_part = fixture::run_in_process({"demo.p22", "/q"});
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(clean_part.output, parts, fault_100_report)) << clean_part.output;
    EXPECT_EQ(clean_part.status, 100);
    EXPECT_NE(parts[1].str().find("  1  PROGRAM   ONE"), std::string::npos)
        << "the listing before the fault stays";
    EXPECT_EQ(clean_part.output.find("File closed"), std::string::npos)
        << "the main program closed the library before the report";
    EXPECT_EQ(clean_part.output.find("Runtime error 100"), std::string::npos);
    EXPECT_EQ(clean_part.output.find("tormunit"), std::string::npos)
        << "the support unit finds the fault reported";
}

TEST(runtime_report, the_same_source_prints_the_same_address_in_every_run) {
    fixture::temp_dir dir;
    write_cut_library(dir);
    // A code area cut short: the dump raises the fault at a place of its own.
    fixture::library dump_lib;
    dump_lib.entries.push_back({.name = "ONE", .code = std::vector<std::uint8_t>(40, 0xAA)});
    std::vector<std::uint8_t> bytes = fixture::library_bytes(dump_lib);
    bytes.resize(44 + 4 + 20);
    fixture::write_file(dir.path() / "dump.p22", bytes);

    auto address = [](std::vector<std::string> arguments) {
        fixture::run_result result = fixture::run_in_process(arguments);
        std::smatch parts;
        EXPECT_TRUE(std::regex_match(result.output, parts, fault_100_report)) << result.output;
        return parts.size() > 2 ? parts[2].str() : std::string();
    };
    std::string first = address({"demo.p22"});
    EXPECT_EQ(address({"demo.p22"}), first);
    EXPECT_EQ(address({"demo.p22", "/a"}), first) << "the same read, another mode";
    std::string dump = address({"dump.p22", "/d"});
    EXPECT_EQ(address({"dump.p22", "/d"}), dump);
    EXPECT_NE(dump, first);
}

// A fault pending with `code` at address 0003:001F.
struct pending_fault : fixture::direct_host {
    explicit pending_fault(std::int16_t code) {
        failure.chain.exit_code = code;
        failure.chain.address = {0x0003, 0x001F};
    }
};

TEST(runtime_report, names_the_fault_by_its_text_or_by_its_code) {
    struct {
        std::int16_t code;
        std::string_view text;
    } cases[] = {
        {100, "Read past end of file"},   {202, "Stack overflow"},
        {203, "Heap overflow"},           {104, "File opened in bad mode"},
        {105, "File opened in bad mode"}, {205, "Floating point error"},
        {206, "Floating point error"},    {207, "Floating point error"},
        {200, "Division by zero"},        {250, "Break by operator."},
        {215, "Error code 215"},          {1, "Error code 1"},
        {-25536, "Error code -25536"},
    };
    for (auto [code, text] : cases) {
        pending_fault p(code);
        report_runtime_error(*p.host, p.failure, "caller");
        EXPECT_EQ(p.output(), "caller\r\n*** Runtime error ( " + std::to_string(code) +
                                  "): " + std::string(text) + ",  called from 0003:001F\r\n" +
                                  " Program terminated.\r\n");
        EXPECT_TRUE(p.failure.chain.address.none()) << "reported once";
        EXPECT_EQ(p.failure.chain.exit_code, code) << "the code stays the exit status";
    }
}

TEST(runtime_report, continues_an_unfinished_line_and_names_each_file_it_closed) {
    pending_fault p(100);
    p.files.add_file("first.p22", {1});
    p.files.add_file("third.p22", {3});
    raw_file first, third, closed_before;
    first.open(*p.host, "first.p22");
    third.open(*p.host, "third.p22");
    p.failure.open_files[3] = &third;
    p.failure.open_files[1] = &first;
    p.failure.open_files[2] = &closed_before; // registered, but not open
    p.host->out.put("  3  PROGRAM   HALF");
    report_runtime_error(*p.host, p.failure, "**  Called from RIZIZAZI  ");
    EXPECT_EQ(p.output(),
              "  3  PROGRAM   HALF**  Called from RIZIZAZI  \r\n"
              "*** Runtime error ( 100): Read past end of file,  called from 0003:001F\r\n"
              "  File closed: first.p22\r\n"
              "  File closed: third.p22\r\n"
              " Program terminated.\r\n");
    EXPECT_FALSE(first.is_open());
    EXPECT_FALSE(third.is_open());
    EXPECT_EQ(p.failure.open_files[1], &first) << "the slots are left as they are";
}

TEST(runtime_report, writes_nothing_when_no_fault_is_pending) {
    fixture::direct_host d;
    d.failure.chain.exit_code = 100;
    report_runtime_error(*d.host, d.failure, "caller");
    EXPECT_EQ(d.output(), "");
}

// The chain as the program builds it: a procedure below that records whether the chain reached
// it, and on top one that reports the fault and then hands the chain on.
struct reporting_chain : pending_fault {
    reporting_chain() : pending_fault(100) {
        install_exit_procedure(failure.chain, below_saved, {mark_reached, this});
        install_exit_procedure(failure.chain, reporter_saved, {report_then_hand_on, this});
    }
    static void mark_reached(void* self) { static_cast<reporting_chain*>(self)->below_ran = true; }
    static void report_then_hand_on(void* self) {
        auto& chain = *static_cast<reporting_chain*>(self);
        report_runtime_error(*chain.host, chain.failure, "caller");
        chain.failure.chain.current = chain.reporter_saved;
    }
    int end() { return end_of_program(*host, failure, {100, {0x0003, 0x001F}}); }

    exit_procedure below_saved, reporter_saved;
    bool below_ran = false;
};

// The line of the end of the program for a new fault with a three-digit code.
std::regex new_fault_line(std::string_view code) {
    return std::regex("Runtime error " + std::string(code) + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
}

TEST(runtime_report, a_failed_write_during_the_report_becomes_the_fault_to_end_with) {
    reporting_chain c;
    // The buffer is all but full, so the report's first line makes it go out, and that write fails.
    c.host->out.put(std::string(console_output::capacity - 3, 'x'));
    c.sink.fail_with = 101;
    c.sink.fail_nth = 1;
    EXPECT_EQ(c.end(), 101);
    EXPECT_TRUE(std::regex_match(c.sink.text, new_fault_line("101"))) << c.sink.text;
    EXPECT_FALSE(c.below_ran);
}

} // namespace
