// --output=FILE on the second command line: every format and command written into a file that
// replaces the old one only when whole, and the runs that must leave the old one as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog_harness.hpp"
#include "host/break_flag.hpp"
#include "host/dos_codes.hpp"
#include "host/output_file.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"

namespace {
namespace fs = std::filesystem;
using catalog_fixture::cli_run;
using catalog_fixture::cli_run_options;
using catalog_fixture::run_cli;

fixture::module_entry module(std::string name, std::vector<std::string> calls) {
    fixture::module_entry entry{
        .name = std::move(name), .object_date = fixture::pack_date(1991, 3, 4), .code = {1, 2, 3}};
    for (std::string& call : calls)
        entry.externals.push_back({.name = std::move(call), .uses = 1});
    return entry;
}

// Two libraries that differ, a name with terminal controls in it, a name called and defined
// nowhere, and a library cut inside its second entry.
struct estate {
    fixture::temp_dir dir;
    estate() {
        fixture::library a{.entries = {module("MAIN", {"HELP", "LOST"}), module("HELP", {}),
                                       module("E\x1b]0;X\x07", {})}};
        fixture::library b{
            .entries = {module("MAIN", {"HELP"}), module("HELP", {"MORE"}), module("MORE", {})}};
        fixture::write_library(dir.path() / "a.p22", a);
        fixture::write_library(dir.path() / "b.p22", b);
        std::vector<std::uint8_t> cut = fixture::library_bytes(b);
        cut.resize(static_cast<std::size_t>(fixture::entry_starts(b)[1] + 6));
        fixture::write_file(dir.path() / "cut.p22", cut);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir.path() / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void write(const std::string& name, const std::string& text) const { dir.write(name, text); }
    // The names in the folder: no temporary may stay behind.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            found.insert(entry.path().filename().string());
        return found;
    }
};

const std::set<std::string> inputs = {"a.p22", "b.p22", "cut.p22"};
const std::set<std::string> inputs_and_out = {"a.p22", "b.p22", "cut.p22", "out"};

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Every format and command, with each status a run can end with: the file holds what standard
// output would have, byte for byte, and the run ends as it would have; the old file is replaced.
TEST(output_file, every_format_and_command_writes_what_standard_output_would) {
    estate e;
    struct {
        std::vector<std::string> options;
        std::vector<std::string> files;
        int status;
    } cases[] = {
        {{"--format=text"}, {"a.p22", "b.p22"}, 0},
        {{"--mode=detail", "--printer"}, {"a.p22", "cut.p22"}, 1},
        {{"-fjson"}, {"a.p22", "missing.p22"}, 2},
        {{"-fjsonl"}, {"a.p22", "cut.p22"}, 1},
        {{"-fcsv"}, {"a.p22", "b.p22"}, 0},
        {{"-ftsv"}, {"a.p22", "b.p22"}, 0},
        {{"--xref"}, {"a.p22", "b.p22"}, 0},
        {{"--xref", "-fjson", "--fail-unresolved"}, {"a.p22", "b.p22"}, 3},
        {{"--xref", "-fdot"}, {"a.p22", "missing.p22"}, 2},
        {{"--xref", "-fhtml"}, {"b.p22"}, 0},
        {{"--why=MORE"}, {"b.p22"}, 0},
        {{"--why=LOST", "-fjson"}, {"a.p22"}, 1},
        {{"--if-removed=HELP", "-fjson"}, {"a.p22"}, 1},
        {{"--diff"}, {"a.p22", "b.p22"}, 1},
        {{"--diff", "-fjson"}, {"b.p22", "b.p22"}, 0},
    };
    for (const auto& c : cases) {
        const std::string what = c.options[0];
        cli_run plain = run_cli(joined(c.options, c.files));
        EXPECT_EQ(plain.status, c.status) << what << plain.err;
        ASSERT_FALSE(plain.out.empty()) << what;
        // A terminal on standard output changes nothing in the file: it is not one.
        e.write("out", "old");
        cli_run filed = run_cli(joined(joined(c.options, {"-o", "out"}), c.files),
                                {.output_is_terminal = true});
        EXPECT_EQ(filed.status, c.status) << what;
        EXPECT_EQ(filed.out, "") << what;
        EXPECT_EQ(filed.err, plain.err) << what;
        EXPECT_EQ(e.read("out"), plain.out) << what;
        EXPECT_EQ(e.names(), inputs_and_out) << what;
        cli_run dashed = run_cli(joined(joined(c.options, {"--output=-"}), c.files));
        EXPECT_EQ(dashed.out, plain.out) << what;
        EXPECT_EQ(e.read("out"), plain.out) << what;
    }
}

TEST(output_file, files_read_at_once_give_the_bytes_of_one_at_a_time) {
    estate e;
    const std::vector<std::string> files = {"a.p22", "cut.p22", "missing.p22", "b.p22", "a.p22"};
    for (const char* format : {"-ftext", "-fjson", "-fjsonl", "-fcsv", "-ftsv"}) {
        cli_run one = run_cli(joined({format, "-j1"}, files));
        cli_run many = run_cli(joined({format, "-j3", "-o", "out"}, files));
        EXPECT_EQ(many.status, one.status) << format;
        EXPECT_EQ(many.err, one.err) << format;
        EXPECT_EQ(e.read("out"), one.out) << format;
    }
}

// An output file whose writes fail once `room` bytes have gone through, as on a full disk, or
// whose commit fails; otherwise the host's own.
class failing_file final : public output_file {
  public:
    failing_file(std::unique_ptr<output_file> real, std::size_t room, bool commit_fails)
        : real_(std::move(real)), room_(room), commit_fails_(commit_fails) {}
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        if (failed_ || count > room_) {
            failed_ = true;
            return dos_code::disk_full;
        }
        room_ -= count;
        return real_->write_all(bytes, count);
    }
    std::optional<std::string> commit() override {
        if (!commit_fails_) return real_->commit();
        real_.reset();
        return std::string("the rename failed");
    }
    std::optional<std::string> write_failure() const override {
        if (!failed_) return std::nullopt;
        return std::string("no room left");
    }

  private:
    std::unique_ptr<output_file> real_;
    std::size_t room_;
    bool commit_fails_;
    bool failed_ = false;
};

class failing_files final : public output_files {
  public:
    failing_files(std::size_t room, bool commit_fails) : room_(room), commit_fails_(commit_fails) {}
    std::unique_ptr<output_file> open(std::string_view target, std::string& why) override {
        std::unique_ptr<output_file> real = host_.open(target, why);
        if (!real) return nullptr;
        return std::make_unique<failing_file>(std::move(real), room_, commit_fails_);
    }

  private:
    staged_output_files host_;
    std::size_t room_;
    bool commit_fails_;
};

// A write that fails, at the first byte or later, or a commit that fails: status 2, one line
// that names the output file and the cause, the old file as it was, no temporary.
TEST(output_file, a_failed_write_or_commit_leaves_the_old_file) {
    estate e;
    struct {
        std::size_t room;
        bool commit_fails;
        std::string said;
    } faults[] = {
        {0, false, "rizizazi: out: could not be written: no room left\n"},
        {20, false, "rizizazi: out: could not be written: no room left\n"},
        {1 << 20, true, "rizizazi: out: could not be written: the rename failed\n"},
    };
    const std::vector<std::vector<std::string>> runs = {
        {"-ftext", "a.p22", "b.p22"},  {"-fjsonl", "-j2", "a.p22", "b.p22"},
        {"--xref", "-fjson", "a.p22"}, {"--why=MORE", "b.p22"},
        {"--diff", "a.p22", "b.p22"},  {"-fcsv", "a.p22"},
    };
    for (const auto& fault : faults)
        for (const auto& arguments : runs) {
            failing_files files(fault.room, fault.commit_fails);
            e.write("out", "old");
            cli_run run = run_cli(joined({"-o", "out"}, arguments), {.outputs = &files});
            EXPECT_EQ(run.status, 2) << arguments[0] << " " << fault.room;
            EXPECT_EQ(run.err, fault.said) << arguments[0];
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(e.read("out"), "old") << arguments[0];
            EXPECT_EQ(e.names(), inputs_and_out) << arguments[0];
        }
}

TEST(output_file, a_break_leaves_the_old_file) {
    estate e;
    e.write("out", "old");
    break_requested = true;
    cli_run run = run_cli({"-fjson", "-o", "out", "a.p22", "b.p22"});
    break_requested = false;
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(e.read("out"), "old");
    EXPECT_EQ(e.names(), inputs_and_out);
}

// A usage error that the run finds only as it goes (a name no module has), and a comparison with a
// side that could not be read at all: status 2 and the line that says why, as without the file,
// and the old file as it was, with no temporary.
TEST(output_file, a_usage_error_found_in_the_run_or_an_unread_side_leaves_the_old_file) {
    estate e;
    const std::vector<std::vector<std::string>> runs = {
        {"--if-removed=NOPE", "a.p22"},
        {"--roots=NOPE", "--xref", "a.p22"},
        {"--xref", "-fdot", "--focus=NOPE", "a.p22", "b.p22"},
        {"--roots=NOPE", "--why=HELP", "a.p22"},
        {"--xref", "-fjson", "--roots=MAIN,NOPE", "a.p22", "b.p22"},
        {"--diff", "a.p22", "missing.p22"},
        {"--diff", "-fjson", "missing.p22", "b.p22"},
    };
    for (const auto& arguments : runs) {
        cli_run plain = run_cli(arguments);
        EXPECT_EQ(plain.status, 2) << arguments[0];
        e.write("out", "old");
        cli_run filed = run_cli(joined({"-o", "out"}, arguments));
        EXPECT_EQ(filed.status, 2) << arguments[0];
        EXPECT_EQ(filed.err, plain.err) << arguments[0];
        EXPECT_EQ(filed.out, "");
        EXPECT_EQ(e.read("out"), "old") << arguments[0];
        EXPECT_EQ(e.names(), inputs_and_out) << arguments[0];
    }
}

// A dataset over files of which one cannot be opened is still the dataset of every file tried.
TEST(output_file, a_dataset_with_a_file_that_cannot_be_opened_is_put_in_place) {
    estate e;
    e.write("out", "old");
    cli_run run = run_cli({"--format=sqlite", "-o", "out", "a.p22", "missing.p22"});
    if (run.err.find("no SQLite") != std::string::npos) GTEST_SKIP() << "built without SQLite";
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(e.read("out").substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(e.names(), inputs_and_out);
}

// A target that cannot be written, and a usage error: one line, status 2, no file, nothing read.
TEST(output_file, a_target_that_cannot_be_made_or_a_usage_error_writes_nothing) {
    estate e;
    fs::create_directory(e.dir.path() / "folder");
    struct {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{"-o", "folder", "a.p22"}, "rizizazi: folder: cannot be written: is a folder\n"},
        {{"--xref", "--output=none/out", "a.p22"}, "rizizazi: none/out: cannot be written: "},
        {{"-o", "out", "--bogus", "a.p22"}, "rizizazi: unrecognized option"},
        {{"-o", "out", "--pause", "a.p22"}, "rizizazi: --pause and --output=FILE cannot be"},
        {{"-o", "out", "--files-from=none.list"}, "rizizazi: none.list"},
        {{"-o", "out", "--diff", "a.p22", "b.p22"}, "rizizazi: --diff compares two files"},
        {{"--no-sync", "-fjson", "a.p22"}, "rizizazi: --no-sync goes with --output only"},
    };
    std::set<std::string> before = e.names();
    for (const auto& c : cases) {
        // Standard input would be read if anything were, and its one byte said on a line too.
        cli_run run = run_cli(joined(c.arguments, {"-"}), {.standard_input = {0xFF}});
        EXPECT_EQ(run.status, 2) << c.arguments[2];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, c.said.size()), c.said);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(e.names(), before) << c.arguments[2];
    }
}

// A temporary that a run killed outright left (its process gone) goes with the next run to the
// same target, a file or a folder and the files in it; names that only look like one stay. No
// process has a number past 4194304, the most any system gives.
TEST(output_file, the_temporaries_of_runs_that_are_gone_are_removed) {
    struct {
        std::vector<std::string> arguments;
        std::string target;
    } cases[] = {{{"-fjson"}, "out"}, {{"--format=tables"}, "tables"}};
    for (const auto& c : cases) {
        estate e;
        const std::string gone = "." + c.target + ".tmp-4194400-";
        e.write(gone + "0", "left");
        fs::create_directory(e.dir.path() / (gone + "7"));
        e.write(gone + "7/files.csv", "left");
        const std::set<std::string> stay = {gone + "0.old", gone,
                                            "." + c.target + ".tmp-x4194400-0",
                                            ".other.tmp-4194400-0", ".rizizazi-4194400-0.tmp"};
        for (const std::string& name : stay)
            e.write(name, "stays");
        cli_run run = run_cli(joined(c.arguments, {"-o", c.target, "a.p22"}));
        EXPECT_EQ(run.status, 0) << run.err;
        std::set<std::string> expected = stay;
        expected.insert(inputs.begin(), inputs.end());
        expected.insert(c.target);
        EXPECT_EQ(e.names(), expected) << c.target;
    }
}

// The output may replace one of the files it lists: the file is read as it was, and replaced
// only at the end.
TEST(output_file, the_output_may_replace_an_input) {
    estate e;
    cli_run plain = run_cli({"-fjsonl", "b.p22"});
    cli_run run = run_cli({"-fjsonl", "-o", "b.p22", "b.p22"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(e.read("b.p22"), plain.out);
    EXPECT_EQ(e.names(), inputs);
}
} // namespace
