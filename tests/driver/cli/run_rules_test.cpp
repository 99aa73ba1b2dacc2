// Rules every run of the long-option command line keeps on every host: one way of showing control
// bytes on any terminal, a break never lost at the end, and messages that name a file as given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_harness.hpp"
#include "driver/cli/cli_command_line.hpp"
#include "host/break_flag.hpp"
#include "host/terminal_rule_sink.hpp"
#include "memory_files.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"
#include "support/test_console.hpp"

namespace {
using catalog_fixture::run_cli;

struct sinks_run {
    int status = 0;
    std::string out, err;
};

// A run whose standard output and standard error are `out` and `err`.
sinks_run run_into(const std::vector<std::string>& arguments, output_sink& out, output_sink& err) {
    memory_file_system standard;
    host_path_files files(standard);
    fixture::string_keys keys;
    cli_host io{files, out, keys, err};
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    sinks_run run;
    run.status = run_cli_command_line(views, io);
    return run;
}

bool holds_a_control_byte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        bool layout = byte == '\r' || byte == '\n' || byte == '\t' || byte == '\f';
        return (byte < 32 && !layout) || (byte >= 127 && byte < 160);
    });
}

// A name with ESC, BEL and CSI (0x9B) in a file whose path holds U+0085 (NEL, C2 85 in UTF-8):
// on the Windows console as on a POSIX terminal each of these bytes is shown as '?', in the
// report, the tables and the text of the cross-reference and the comparison.
TEST(run_rules, every_terminal_shows_the_control_bytes_of_names_and_paths_as_marks) {
    fixture::temp_dir dir;
    const std::string path = "p\xc2\x85.p22";
    fixture::library lib;
    lib.entries.push_back({.name = "E\x1b]0;X\x07",
                           .externals = {{.name = "C\x9b"
                                                  "2J"}}});
    lib.entries.push_back({.name = "C\x9b"
                                   "2J"});
    // Made from UTF-8 (a Windows path made from bytes takes them in its ANSI code page).
    fixture::write_library(dir.path() / std::u8string(u8"p\u0085.p22"), lib);
    lib.entries.pop_back();
    fixture::write_library(dir.path() / "other.p22", lib);
    const std::vector<std::vector<std::string>> runs = {{"--format=text"}, {"--mode=all"},
                                                        {"--format=csv"},  {"--format=tsv"},
                                                        {"--xref"},        {"--diff", "other.p22"}};
    for (control_filter kind : {control_filter::posix_terminal, control_filter::windows_console}) {
        for (const auto& command : runs) {
            std::vector<std::string> arguments = command;
            arguments.push_back(path);
            fixture::string_sink out_terminal(kind), err_terminal(kind);
            terminal_rule_sink out(out_terminal), err(err_terminal);
            sinks_run run = run_into(arguments, out, err);
            SCOPED_TRACE(command[0] + " on filter " + std::to_string(static_cast<int>(kind)));
            EXPECT_EQ(run.status, command[0] == "--diff" ? 1 : 0) << err_terminal.text;
            EXPECT_FALSE(holds_a_control_byte(out_terminal.text)) << out_terminal.text;
            EXPECT_NE(out_terminal.text.find("C?"), std::string::npos) << out_terminal.text;
        }
    }
    // Into a file a catalog's name keeps its every byte, as UTF-8.
    fixture::string_sink file(control_filter::exact), errors(control_filter::exact);
    terminal_rule_sink out(file), err(errors);
    EXPECT_EQ(run_into({"--format=tsv", path}, out, err).status, 0) << errors.text;
    EXPECT_NE(file.text.find("C\xc2\x9b"
                             "2J"),
              std::string::npos)
        << file.text;
}

// A break that comes as the output is written, after the last file was read whole, still ends the
// run with 255.
TEST(run_rules, a_break_as_the_run_ends_is_never_status_0) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "ONE"});
    fixture::write_library(dir.path() / "one.p22", lib);
    struct breaking_sink final : output_sink {
        std::uint16_t write_all(const char*, std::size_t) override {
            break_requested.store(true);
            return 0;
        }
    };
    for (const char* format :
         {"--format=json", "--format=jsonl", "--format=csv", "--format=text", "--xref"}) {
        breaking_sink out;
        fixture::string_sink err;
        sinks_run run = run_into({format, "one.p22"}, out, err);
        break_requested.store(false);
        EXPECT_EQ(run.status, 255) << format;
    }
}

TEST(run_rules, messages_name_a_file_once_and_say_what_went_wrong) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "TWO"});
    fixture::write_library(dir.path() / "two.p22", lib);
    // A name beyond UTF-8's ASCII is carried as its bytes, not encoded twice.
    auto missing = run_cli({"--format=json", "caf\xc3\xa9.p22"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("\"message\":\"*** File does not exist: caf\xc3\xa9.p22\""),
              std::string::npos)
        << missing.out;
    EXPECT_EQ(missing.err, "rizizazi: caf\xc3\xa9.p22: no such file\n");
    // The cross-reference counts the files it read and names the others.
    auto xref = run_cli({"--xref", "missing.p22", "two.p22", "gone.p22"});
    EXPECT_EQ(xref.status, 2);
    EXPECT_EQ(xref.out.rfind("Cross-reference of 1 file: 1 module", 0), 0u) << xref.out;
    EXPECT_NE(xref.out.find("\nNot opened: missing.p22, gone.p22\n"), std::string::npos)
        << xref.out;
    // A name longer than any path the host takes says so, once.
    auto long_name = run_cli({"--format=json", std::string(5000, 'n') + ".p22"});
    EXPECT_EQ(long_name.status, 2);
    EXPECT_EQ(std::count(long_name.err.begin(), long_name.err.end(), '\n'), 1);
    EXPECT_TRUE(long_name.err.ends_with(": the name is too long\n")) << long_name.err.substr(5000);
}

} // namespace

namespace {
// Names from a list may hold any bytes: each that is not UTF-8 is its own file, kept apart by its
// path_hex, and never the file whose name holds U+FFFD where the bytes are not UTF-8.
TEST(run_rules, listed_names_that_are_not_utf8_name_no_other_file) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "REPLACED"});
    fixture::write_library(dir.path() / "a\xef\xbf\xbd.p22", lib);
    dir.write("names.list", std::string("a\xfe.p22\na\xff.p22\n"));
    auto run = run_cli({"--format=jsonl", "--files-from=names.list"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out.find("REPLACED"), std::string::npos) << run.out;
    for (const char* hex : {"61fe2e703232", "61ff2e703232"})
        EXPECT_NE(run.out.find(std::string("\"path_hex\":\"") + hex + "\",\"kind\":\"library\""),
                  std::string::npos)
            << run.out;
    EXPECT_EQ(catalog_fixture::schema_errors(run.out, true), "");
}
} // namespace
