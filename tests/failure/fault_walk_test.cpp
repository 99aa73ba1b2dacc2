// Every host operation of one run in each listing mode made to fail in turn: the failed operation
// is reported with its code and the library's name, what was written before it stays, every file
// is closed, and the status is the code's low 8 bits.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure/error_messages.hpp"
#include "host/file_backend.hpp"
#include "host_files.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"

namespace {

// The real file system, counting the files opened through it and not closed yet.
class tracking_files final : public file_system {
  public:
    std::unique_ptr<file_backend> open(std::string_view dos_name, std::uint16_t& error) override {
        std::unique_ptr<file_backend> file = real_.open(dos_name, error);
        if (!file) return nullptr;
        ++open_now;
        return std::make_unique<tracked>(std::move(file), open_now);
    }
    std::string full_path(std::string_view dos_name) override { return real_.full_path(dos_name); }

    int open_now = 0;

  private:
    class tracked final : public file_backend {
      public:
        tracked(std::unique_ptr<file_backend> file, int& open_now)
            : file_(std::move(file)), open_now_(open_now) {}
        std::size_t read_some(char* into, std::size_t count, std::uint16_t& error) override {
            return file_->read_some(into, count, error);
        }
        std::int64_t size(std::uint16_t& error) override { return file_->size(error); }
        void seek(std::int64_t position, std::int64_t current, std::uint16_t& error) override {
            file_->seek(position, current, error);
        }
        file_stamp stamp(std::uint16_t& error) override { return file_->stamp(error); }
        std::uint16_t close() override {
            if (!closed_) --open_now_;
            closed_ = true;
            return file_->close();
        }

      private:
        std::unique_ptr<file_backend> file_;
        int& open_now_;
        bool closed_ = false;
    };
    host_file_system real_;
};

// Three short entries, one of them a SUM entry, with parameters and externals, so every mode
// passes every kind of read, skip and reposition a few times.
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
         .code = {1, 2, 3},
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
};

void PrintTo(const walk_case& c, std::ostream* out) { *out << c.mode; }

constexpr host_op every_kind[] = {host_op::open, host_op::read,  host_op::position, host_op::size,
                                  host_op::seek, host_op::close, host_op::write};
const char* kind_name(host_op kind) {
    constexpr const char* names[] = {"open", "read", "position", "size", "seek", "close", "write"};
    return names[static_cast<int>(kind)];
}

// The report of check_io for the code, behind the line end that opens it.
std::string io_report(std::uint16_t code, const std::string& name) {
    std::string report = "\r\n**  File I/O Error " + std::to_string(code) + "   ";
    if (std::string_view text = error_message(code); !text.empty())
        report += std::string(text) + "\r\n";
    return report + " File " + name + "\r\n Program terminated.\r\n";
}

class fault_walk : public ::testing::TestWithParam<walk_case> {
  protected:
    void SetUp() override {
        fixture::write_library(dir.path() / "demo.p22", walk_library(false));
        fixture::write_library(dir.path() / "demo.b22", walk_library(true));
    }

    fixture::run_result run(std::optional<fixture::injected_fault> fault) {
        fixture::run_options options;
        options.files = &files;
        options.keys = GetParam().keys;
        options.fault = fault;
        options.count_operations = true;
        return fixture::run_in_process(GetParam().arguments, options);
    }

    fixture::temp_dir dir;
    tracking_files files;
};

TEST_P(fault_walk, every_failed_operation_is_reported_and_ends_with_its_code) {
    const walk_case& c = GetParam();
    fixture::run_result clean = run(std::nullopt);
    ASSERT_EQ(clean.status, 0) << clean.output;
    ASSERT_EQ(files.open_now, 0);
    ASSERT_TRUE(clean.output.ends_with("--   end of job.\r\n\r\n"));

    for (host_op kind : every_kind) {
        const std::uint32_t count = clean.operations.count_of(kind);
        if (kind == host_op::open || kind == host_op::close || kind == host_op::read ||
            kind == host_op::write) {
            EXPECT_GT(count, 0u) << kind_name(kind) << ": the walk would test nothing";
        }
        for (std::uint32_t nth = 1; nth <= count; ++nth) {
            // The first open and close are the probe of file_exists, which takes its own result:
            // a failed probe open means the library is not there, while a failed probe close
            // changes nothing, because the file did open.
            for (std::uint16_t code : {std::uint16_t{5}, std::uint16_t{152}}) {
                if (nth == 1 && kind == host_op::close) {
                    fixture::run_result probed = run(fixture::injected_fault{kind, nth, code});
                    EXPECT_EQ(probed.status, 0);
                    EXPECT_EQ(probed.output, clean.output);
                    files.open_now = 0;
                    continue;
                }
                SCOPED_TRACE(std::string(kind_name(kind)) + " #" + std::to_string(nth) +
                             " fails with " + std::to_string(code));
                fixture::run_result failed = run(fixture::injected_fault{kind, nth, code});
                EXPECT_EQ(files.open_now, 0) << "a file was left open";
                files.open_now = 0;
                if (nth == 1 && kind == host_op::open) {
                    EXPECT_EQ(failed.output, "*** File does not exist: " + c.library + "\r\n");
                    EXPECT_EQ(failed.status, 2);
                    continue;
                }
                EXPECT_EQ(failed.status, code & 0xFF);
                const std::string report = io_report(code, c.library);
                std::size_t at = failed.output.rfind(report);
                if (kind == host_op::write && at == std::string::npos) {
                    // The write that failed was the last: its output is lost, and only the
                    // status tells.
                    EXPECT_EQ(nth, count);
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
}

INSTANTIATE_TEST_SUITE_P(
    each_mode, fault_walk,
    ::testing::Values(walk_case{"lookup", {"demo.p22"}, "demo.p22", ""},
                      walk_case{"all", {"demo.p22", "/a"}, "demo.p22", ""},
                      walk_case{"image", {"demo.b22", "/i"}, "demo.b22", ""},
                      walk_case{"params", {"demo.p22", "/p"}, "demo.p22", ""},
                      walk_case{"compiler", {"demo.p22", "/c"}, "demo.p22", ""},
                      walk_case{"detail", {"demo.p22", "/d"}, "demo.p22", ""},
                      // Each pause writes out the output, so a write can fail mid-listing.
                      walk_case{"all_paused", {"demo.p22", "/a/t"}, "demo.p22", "abc"}),
    [](const ::testing::TestParamInfo<walk_case>& info) { return std::string(info.param.mode); });

} // namespace
