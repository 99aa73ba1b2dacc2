// The Windows host where the process meets an unlucky start and an impatient user: standard
// handles that are closed or absent, and a break while a read of either command line waits on a
// pipe. (The console's own waits need a console, which the test runs do not have.)
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "driver/cli/cli_command_line.hpp"
#include "host/break_flag.hpp"
#include "host/cli_system_host.hpp"
#include "host/system_host.hpp"
#include "host/windows/windows_console.hpp"
#include "host/windows/windows_files.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"
#include "windows_tool.hpp"

namespace {

// One standard handle set to `value` for the life of the object, then put back.
class standard_handle_set {
  public:
    standard_handle_set(DWORD which, HANDLE value) : which_(which), saved_(GetStdHandle(which)) {
        SetStdHandle(which, value);
    }
    ~standard_handle_set() { SetStdHandle(which_, saved_); }
    standard_handle_set(const standard_handle_set&) = delete;
    standard_handle_set& operator=(const standard_handle_set&) = delete;

  private:
    DWORD which_;
    HANDLE saved_;
};

// A value that was a handle of this process and is one no longer: the next handle opened may get
// it again.
HANDLE closed_handle_value(const char* file) {
    HANDLE handle = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    CloseHandle(handle);
    return handle;
}

TEST(windows_standard_handles, a_closed_standard_input_never_gives_keys_from_a_file_opened_later) {
    fixture::temp_dir dir;
    dir.write("lib.p22", "LIBRARY BYTES");
    HANDLE stale = closed_handle_value("lib.p22");
    standard_handle_set input(STD_INPUT_HANDLE, stale);
    system_host::prepare_process();
    HANDLE library =
        CreateFileA("lib.p22", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(library, INVALID_HANDLE_VALUE);
    bool reused = library == stale;
    windows_file_system files;
    windows_keys keys(files);
    int key = keys.next_key();
    CloseHandle(library);
    if (!reused) GTEST_SKIP() << "the system gave the closed handle's value to no new file";
    EXPECT_EQ(key, key_end_of_input) << "a key was read from the library";
}

TEST(windows_standard_handles, only_handles_that_are_not_open_are_made_absent) {
    fixture::temp_dir dir;
    dir.write("x", "x");
    HANDLE reader = nullptr, writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
    struct {
        const char* what;
        HANDLE value, after;
    } cases[] = {
        {"closed", closed_handle_value("x"), nullptr},
        {"never a handle", reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7ff0)), nullptr},
        {"invalid", INVALID_HANDLE_VALUE, nullptr},
        {"absent", nullptr, nullptr},
        {"a pipe", reader, reader},
    };
    for (const auto& c : cases) {
        for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
            standard_handle_set handle(which, c.value);
            system_host::prepare_process();
            EXPECT_EQ(GetStdHandle(which), c.after) << c.what << " " << which;
        }
    }
    CloseHandle(reader);
    CloseHandle(writer);
}

// Standard input as a pipe whose writer the test holds; after a moment a helper does one thing to
// it (requests a break, writes, or closes the writer). Should the wait outlast that, the helper
// closes the writer after some seconds, so a wait that a break cannot end fails instead of hanging.
class idle_standard_input {
  public:
    idle_standard_input() {
        HANDLE writer = nullptr;
        if (!CreatePipe(&reader_, &writer, nullptr, 0)) throw std::runtime_error("CreatePipe");
        writer_.store(writer);
        saved_ = GetStdHandle(STD_INPUT_HANDLE);
        SetStdHandle(STD_INPUT_HANDLE, reader_);
    }
    ~idle_standard_input() {
        done_.store(true);
        if (helper_.joinable()) helper_.join();
        SetStdHandle(STD_INPUT_HANDLE, saved_);
        CloseHandle(reader_);
        close_writer();
        break_requested.store(false);
    }
    idle_standard_input(const idle_standard_input&) = delete;
    idle_standard_input& operator=(const idle_standard_input&) = delete;

    void after_a_moment(std::function<void(idle_standard_input&)> action) {
        helper_ = std::thread([this, action] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            action(*this);
            for (int i = 0; i < 100 && !done_.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!done_.load()) close_writer();
        });
    }
    void write(const std::string& bytes) {
        DWORD done = 0;
        WriteFile(writer_.load(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    }
    void close_writer() {
        HANDLE writer = writer_.exchange(nullptr);
        if (writer != nullptr) CloseHandle(writer);
    }
    // The wait under test is over: the helper stops watching it.
    void finished() { done_.store(true); }

  private:
    HANDLE reader_ = nullptr, saved_ = nullptr;
    std::atomic<HANDLE> writer_ = nullptr;
    std::atomic<bool> done_ = false;
    std::thread helper_;
};

void request_break(idle_standard_input&) {
    break_requested.store(true);
}

TEST(windows_stream_reads, a_read_of_standard_input_that_waits_on_a_pipe) {
    struct {
        const char* what;
        std::function<void(idle_standard_input&)> action;
        std::string bytes;
        bool failed;
    } cases[] = {
        {"a break ends it as a failed read", request_break, "", true},
        {"bytes that come are read", [](idle_standard_input& input) { input.write("xy"); }, "xy",
         false},
        {"the writer's going is the end of the file",
         [](idle_standard_input& input) { input.close_writer(); }, "", false},
    };
    for (const auto& c : cases) {
        idle_standard_input input;
        windows_file_system files;
        std::uint16_t error = 0;
        auto file = files.open("", error);
        ASSERT_TRUE(file) << c.what;
        input.after_a_moment(c.action);
        char text[16];
        std::size_t got = file->read_some(text, sizeof text, error);
        input.finished();
        EXPECT_EQ(std::string(text, got), c.bytes) << c.what;
        EXPECT_EQ(error != 0, c.failed) << c.what;
        file->close();
    }
}

TEST(windows_stream_reads, a_break_ends_a_key_wait_on_an_idle_pipe) {
    idle_standard_input input;
    windows_file_system files;
    windows_keys keys(files);
    input.after_a_moment(request_break);
    int key = keys.next_key();
    input.finished();
    EXPECT_EQ(key, key_break);
}

TEST(windows_stream_reads, a_break_while_the_library_or_a_parameter_file_is_awaited_ends_with_255) {
    fixture::temp_dir dir;
    for (const char* argument : {"", "/a", "paramin-"}) {
        idle_standard_input input;
        input.after_a_moment(request_break);
        fixture::run_result result = fixture::run_in_process({argument});
        input.finished();
        EXPECT_EQ(result.status, 255) << "'" << argument << "': " << result.output;
        EXPECT_EQ(result.output.find("not found"), std::string::npos) << argument;
    }
}

// The long command line's own host, standard input an idle pipe: a break while a command waits
// for the library there ends it with 255, and the JSON document it leaves is not closed.
TEST(windows_stream_reads, a_break_while_the_long_command_line_waits_on_a_pipe_ends_with_255) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "ONE"});
    fixture::write_library(dir.path() / "small.p22", lib);
    const std::vector<std::vector<std::string_view>> runs = {
        {"--format=json", "-"}, {"--format=jsonl", "-"},      {"--format=text", "-"},
        {"--xref", "-"},        {"--diff", "small.p22", "-"}, {"--diff", "-", "small.p22"}};
    for (const auto& arguments : runs) {
        SCOPED_TRACE(std::string(arguments[0]) + " " + std::string(arguments[1]));
        HANDLE output = CreateFileA("output", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, 0, nullptr);
        HANDLE errors = CreateFileA("errors", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, 0, nullptr);
        int status = 0;
        {
            standard_handle_set out(STD_OUTPUT_HANDLE, output), err(STD_ERROR_HANDLE, errors);
            idle_standard_input input;
            input.after_a_moment(request_break);
            cli_system_host host;
            cli_host io{host.files(), host.output(), host.keys(), host.errors()};
            status = run_cli_command_line(arguments, io);
            input.finished();
        }
        CloseHandle(output);
        CloseHandle(errors);
        EXPECT_EQ(status, 255) << windows_tool::file_text("errors");
        std::string written = windows_tool::file_text("output");
        if (arguments[0] == std::string_view("--format=json")) {
            EXPECT_FALSE(written.ends_with("}\n")) << written;
        }
        if (arguments[0] == std::string_view("--format=jsonl")) {
            EXPECT_EQ(written.find("\"complete\":true"), std::string::npos) << written;
        }
    }
}

// --- the built tool as a process of its own, started with standard handles that are not open ---

using windows_tool::from_file;
using windows_tool::process_result;

const HANDLE never_a_handle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7ff0));

TEST(windows_tool_process, a_standard_output_that_is_not_open_ends_with_a_status_that_is_not_0) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "ONE"});
    fixture::write_library(dir.path() / "small.p22", lib);
    dir.write("input", "");
    for (HANDLE output : {HANDLE{nullptr}, never_a_handle}) {
        process_result result = windows_tool::run("small.p22", from_file, output);
        EXPECT_GT(result.status, 0u) << output;
        EXPECT_LT(result.status, 128u) << output;
        EXPECT_NE(result.errors.find("standard output"), std::string::npos) << result.errors;
    }
}

TEST(windows_tool_process, a_standard_input_that_is_not_open_carries_neither_library_nor_keys) {
    fixture::temp_dir dir;
    fixture::library lib;
    for (int i = 0; i < 100; ++i)
        lib.entries.push_back({.name = "M" + std::to_string(100 + i)});
    fixture::write_library(dir.path() / "f1.p22", lib);
    dir.write("input", "");
    process_result whole = windows_tool::run("f1 /q/t", from_file, from_file);
    ASSERT_EQ(whole.status, 0u) << whole.errors;
    for (HANDLE input : {HANDLE{nullptr}, never_a_handle}) {
        process_result result = windows_tool::run("f1 /q/t", input, from_file);
        EXPECT_EQ(result.status, 0u) << input << result.errors;
        EXPECT_EQ(result.output, whole.output) << input;
        process_result library = windows_tool::run("/a", input, from_file);
        EXPECT_GT(library.status, 0u) << input;
        EXPECT_LT(library.status, 128u) << input;
    }
}

} // namespace
