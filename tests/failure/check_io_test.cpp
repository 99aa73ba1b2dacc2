// check_io: a failed file operation is reported with its code, its text and the file's name, every
// registered file still open is closed, and the program stops with the code.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "direct_host.hpp"
#include "failure/check_io.hpp"
#include "failure/stop.hpp"
#include "host_files.hpp"
#include "library/library_file.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"

namespace {

// The host's file system, except that its second open (the listing's: the first is the probe of
// file_exists) fails with a chosen DOS code, so codes that no host error gives reach check_io as
// a host's would. The host's own failures are injected in injected_io_test.cpp.
class second_open_fails final : public file_system {
  public:
    explicit second_open_fails(std::uint16_t code) : code_(code) {}
    std::unique_ptr<file_backend> open(std::string_view dos_name, std::uint16_t& error) override {
        if (++opens_ != 2) return real_.open(dos_name, error);
        error = code_;
        return nullptr;
    }
    std::string full_path(std::string_view dos_name) override { return real_.full_path(dos_name); }

  private:
    host_file_system real_;
    std::uint16_t code_;
    int opens_ = 0;
};

fixture::run_result run_with_failed_open(std::uint16_t code) {
    second_open_fails files(code);
    fixture::run_options options;
    options.files = &files;
    return fixture::run_in_process({"c:SUB\\DEMO.P22", "/q"}, options);
}

TEST(check_io, reports_the_code_its_text_and_the_name_as_given) {
    fixture::temp_dir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    fixture::library lib;
    lib.entries.push_back({.name = "ONE"});
    fixture::write_library(dir.path() / "sub" / "demo.p22", lib);

    struct {
        std::uint16_t code;
        std::string report;
        int status;
    } cases[] = {
        {2, "**  File I/O Error 2   File not found\r\n File c:sub\\demo.p22\r\n", 2},
        // No text: the name follows on the same line, four blanks behind the code.
        {152, "**  File I/O Error 152    File c:sub\\demo.p22\r\n", 152},
        {104, "**  File I/O Error 104   File opened in bad mode\r\n File c:sub\\demo.p22\r\n", 104},
        {105, "**  File I/O Error 105   File opened in bad mode\r\n File c:sub\\demo.p22\r\n", 105},
        // A code above 255 is printed in full; the status keeps its low 8 bits.
        {300, "**  File I/O Error 300    File c:sub\\demo.p22\r\n", 44},
    };
    for (const auto& c : cases) {
        fixture::run_result result = run_with_failed_open(c.code);
        // The driver's empty line, then the report opens with a line end of its own.
        EXPECT_EQ(result.output, "\r\n\r\n" + c.report + " Program terminated.\r\n") << c.code;
        EXPECT_EQ(result.status, c.status) << c.code;
    }
}

TEST(check_io, a_successful_operation_writes_nothing_and_leaves_0) {
    fixture::direct_host d;
    d.files.add_file("a.p22", {1, 2});
    raw_file file;
    file.open(*d.host, "a.p22");
    check_io(*d.host, d.failure, file);
    EXPECT_EQ(d.output(), "");
}

// A registered, open file and a failure to report under its name.
struct registered_file : fixture::direct_host {
    registered_file() {
        files.add_file("lib.p22", {1, 2, 3});
        open_file(*host, failure.open_files, file, "lib.p22");
    }
    // check_io with `code` pending; returns the stop it ends in.
    program_stop check(std::uint16_t code) {
        host->pending.set(code);
        try {
            check_io(*host, failure, file);
        } catch (const program_stop& stop) {
            return stop;
        }
        ADD_FAILURE() << "check_io returned";
        return {};
    }
    raw_file file;
};

TEST(check_io, closes_every_registered_file_that_is_still_open_and_stops_normally) {
    registered_file r;
    program_stop stop = r.check(6);
    EXPECT_EQ(stop.exit_code, 6);
    EXPECT_TRUE(stop.address.none()) << "a normal stop: nothing is reported later";
    EXPECT_FALSE(r.file.is_open());
    EXPECT_EQ(r.failure.open_files[1], &r.file) << "the slots are left as they are";
    EXPECT_EQ(r.output(), "\r\n**  File I/O Error 6   Invalid file handle\r\n File lib.p22\r\n "
                          "Program terminated.\r\n");
}

} // namespace
