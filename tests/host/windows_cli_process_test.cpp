// The long-option command line as a Windows process of its own: an output that fails, the
// progress line, a library changed while it is read, and the file the heading names.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "library_builder.hpp"
#include "run_in_process.hpp"
#include "windows_tool.hpp"

namespace {
using windows_tool::from_file;
using windows_tool::process_result;

// Counts newline characters, so a last line without its newline is not counted: a result of 1 also
// means that the message was finished.
int lines_in(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Names run from M10000 upwards, so they keep one width for up to 90000 modules. The externals are
// X0, X1 and so on again in each module, so modules share them; a count of 0 leaves a module
// without externals.
fixture::library many_modules(int count, int externals) {
    fixture::library lib;
    for (int i = 0; i < count; ++i) {
        fixture::module_entry entry{.name = "M" + std::to_string(10000 + i), .code = {1, 2, 3}};
        for (int e = 0; e < externals; ++e)
            entry.externals.push_back({.name = "X" + std::to_string(e), .uses = 1});
        lib.entries.push_back(entry);
    }
    return lib;
}

// Standard output that fails at once (absent) or after its reader went away (a pipe closed at
// its other end): every format and command ends with 2 and one line that blames the output.
TEST(windows_cli_process, a_failed_standard_output_ends_every_command_with_2_and_one_line) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "many.p22", many_modules(3000, 40));
    dir.write("input", "");
    const char* const runs[] = {"--format=json",
                                "--format=jsonl",
                                "--format=csv",
                                "--format=tsv",
                                "--format=text",
                                "--mode=all",
                                "--xref",
                                "--xref --format=json",
                                "--xref --format=dot",
                                "--diff --format=json many.p22"};
    for (const char* arguments : runs) {
        for (bool pipe : {false, true}) {
            SCOPED_TRACE(std::string(arguments) + (pipe ? " into a closed pipe" : " absent"));
            windows_tool::pipe_ends ends;
            // Stays null in the absent case, which is how the tool is started without a standard
            // output.
            HANDLE output = nullptr;
            if (pipe) {
                ends = windows_tool::make_pipe(windows_tool::pipe_end::writer);
                // The reader is gone before the tool starts, so its first write already fails,
                // however little it writes and whatever the timing.
                CloseHandle(ends.reader);
                output = ends.writer;
            }
            // The library's name is added to each entry. The --diff entry already holds one, so it
            // gets two and compares the library with itself.
            process_result result =
                windows_tool::run(std::string(arguments) + " many.p22", from_file, output);
            if (pipe) CloseHandle(ends.writer);
            EXPECT_EQ(result.status, 2u) << result.errors;
            EXPECT_EQ(lines_in(result.errors), 1) << result.errors;
            EXPECT_NE(result.errors.find("standard output"), std::string::npos) << result.errors;
            // The library is readable here, so an error line that names it would blame the wrong
            // file.
            EXPECT_EQ(result.errors.find("many.p22"), std::string::npos) << result.errors;
        }
    }
}

// Standard error into a file: no progress line unless it is asked for, and standard output never
// carries it.
TEST(windows_cli_process, the_progress_line_goes_to_a_file_only_when_asked) {
    fixture::temp_dir dir;
    for (const char* name : {"a.p22", "b.p22", "c.p22"})
        fixture::write_library(dir.path() / name, many_modules(20, 1));
    dir.write("input", "");
    process_result quiet = windows_tool::run("-fjsonl a.p22 b.p22 c.p22", from_file, from_file);
    EXPECT_EQ(quiet.status, 0u) << quiet.errors;
    EXPECT_EQ(quiet.errors, "");
    process_result shown =
        windows_tool::run("--progress -fjsonl a.p22 b.p22 c.p22", from_file, from_file);
    EXPECT_EQ(shown.status, 0u) << shown.errors;
    // Same files and format in both runs, so asking for progress may not change a byte of the
    // output.
    EXPECT_EQ(shown.output, quiet.output);
    // Drawn from the line's start, and blanked at the end.
    EXPECT_EQ(shown.errors.rfind("\rrizizazi: 0/3 files, ", 0), 0u) << shown.errors;
    // The last thing written is a blank and a carriage return, which leaves the cursor at the
    // start of an empty line.
    EXPECT_TRUE(shown.errors.ends_with(" \r")) << shown.errors;
    process_result one = windows_tool::run("--progress -fjsonl a.p22", from_file, from_file);
    EXPECT_EQ(one.errors, "") << "one file has no progress to tell";
}

// A library cut to half or grown to twice its size while its output waits for a reader: that
// file's error, status 1, and the catalog says how far the walk read.
TEST(windows_cli_process, a_library_changed_while_it_is_read_is_that_files_error) {
    // Sixty thousand modules list to far more than the pipe below takes, so the tool must stop in
    // a write while much of the library is still unread.
    fixture::library lib = many_modules(60000, 0);
    for (const char* change : {"cut", "grown"}) {
        SCOPED_TRACE(change);
        fixture::temp_dir dir;
        fixture::write_library(dir.path() / "many.p22", lib);
        // Taken before the change, since both expected positions are worked out from it.
        std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size("many.p22"));
        dir.write("input", "");
        windows_tool::pipe_ends ends =
            windows_tool::make_pipe(windows_tool::pipe_end::writer, 4096);
        windows_tool::started tool =
            windows_tool::start("-fjsonl many.p22", from_file, ends.writer, from_file);
        // The tool has its own handle by now. If this one stayed open, the reading loop below
        // would never see the end of the pipe.
        CloseHandle(ends.writer);
        std::string output(16, '\0');
        DWORD got = 0;
        // Waits until the tool has begun its output, so the change cannot come before the tool has
        // started on the library. The read may give fewer than 16 bytes, hence the resize.
        ReadFile(ends.reader, output.data(), 16, &got, nullptr);
        output.resize(got);
        // Time for the tool to fill the pipe and block again before the file changes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The tool still has the library open, so this open must share reading with it, and it
        // succeeds only if the tool lets others write.
        HANDLE file = CreateFileA("many.p22", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        std::int64_t read_to = size;
        if (std::string(change) == "cut") {
            LARGE_INTEGER half{};
            half.QuadPart = size / 2;
            SetFilePointerEx(file, half, nullptr, FILE_BEGIN);
            // Cuts at the file pointer, which is why the pointer is moved to the middle first.
            EXPECT_TRUE(SetEndOfFile(file)) << GetLastError();
            read_to = size / 2;
        } else {
            // Appends a second copy of the same bytes, so the file ends at 2 * size and the
            // reported position must be that new end, not the old one.
            std::vector<std::uint8_t> bytes = fixture::library_bytes(lib);
            LARGE_INTEGER end{};
            SetFilePointerEx(file, end, nullptr, FILE_END);
            DWORD wrote = 0;
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
            read_to = 2 * size;
        }
        CloseHandle(file);
        char piece[65536];
        // Draining the pipe lets the blocked tool go on, so it must come before finish. The loop
        // ends when the tool's writing end closes and ReadFile fails.
        while (ReadFile(ends.reader, piece, sizeof piece, &got, nullptr) && got > 0)
            output.append(piece, got);
        CloseHandle(ends.reader);
        process_result result = windows_tool::finish(tool);
        EXPECT_EQ(result.status, 1u) << result.errors;
        EXPECT_EQ(result.errors, "rizizazi: many.p22: changed while it was read\n");
        // The comma after the number makes it match whole: an expected 500 is not found in 5000.
        EXPECT_NE(output.find("\"message\":\"changed while it was read\",\"position\":" +
                              std::to_string(read_to) + ","),
                  std::string::npos)
            << output.substr(output.size() - std::min<std::size_t>(output.size(), 600));
        EXPECT_TRUE(output.ends_with("\"complete\":false}\n"))
            << output.substr(output.size() - std::min<std::size_t>(output.size(), 200));
    }
}

// The heading of the text report names the file the system opened, by its absolute path, with
// "." and ".." folded as the open folds them.
TEST(windows_cli_process, the_heading_names_the_file_that_was_opened) {
    fixture::temp_dir dir;
    std::filesystem::create_directories("lt/sub");
    // Both files are called small.p22, so only the folding of the directories decides which one a
    // name opens.
    fixture::library here, there;
    here.entries.push_back({.name = "HERE"});
    there.entries.push_back({.name = "THERE"});
    fixture::write_library(dir.path() / "small.p22", here);
    fixture::write_library(dir.path() / "lt" / "small.p22", there);
    dir.write("input", "");
    char full[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof full, full);
    std::string top(full, length);
    // In the first name "sub" and ".." cancel and "." drops out, leaving lt\small.p22; in the
    // second "lt" and ".." cancel, leaving small.p22 at the top. Forward slashes must come out as
    // backslashes.
    struct {
        const char* name;
        std::string shown;
        const char* module;
    } cases[] = {{"lt\\sub\\..\\.\\small.p22", top + "\\lt\\small.p22", "THERE"},
                 {"lt/../small.p22", top + "\\small.p22", "HERE"}};
    for (const auto& c : cases) {
        process_result result =
            windows_tool::run(std::string("--format=text ") + c.name, from_file, from_file);
        EXPECT_EQ(result.status, 0u) << result.errors;
        std::string heading = "--   RIZIZAZI  of file: ";
        std::size_t at = result.output.find(heading);
        ASSERT_NE(at, std::string::npos) << result.output;
        // Takes just as many characters as the expected path has, so what follows the path in the
        // heading is not compared.
        std::string shown = result.output.substr(at + heading.size(), c.shown.size());
        // Case is ignored, as Windows file names do. CompareStringA gives a nonzero value for
        // unequal strings too, so the result must be compared with CSTR_EQUAL.
        EXPECT_TRUE(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, shown.c_str(), -1,
                                   c.shown.c_str(), -1) == CSTR_EQUAL)
            << shown << " for " << c.shown;
        EXPECT_NE(result.output.find(std::string(c.module) + " "), std::string::npos) << c.name;
    }
}

} // namespace
