// The Windows host: DOS names as the system's own, the DOS codes of its errors, the date and time
// of a file, standard input as a stream, keys from a redirected standard input, and standard
// output written without text-mode translation.
#include <filesystem>
#include <string>
#include <tuple>
#include <windows.h>

#include <gtest/gtest.h>

#include "failure/error_messages.hpp"
#include "host/break_flag.hpp"
#include "host/dos_error.hpp"
#include "host/windows/windows_console.hpp"
#include "host/windows/windows_files.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"

namespace {

// Changes only the bytes a to z, so it depends on no locale: 'm' becomes 'm' - 'a' + 'A', which is
// 'M', and digits, backslashes and bytes above 127 stay as they are.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The DOS code of opening the name, or the file's contents when it opens.
std::string opened(windows_file_system& files, std::string_view dos_name) {
    // A name that does not open gives text such as "error 2", so one table column can hold either
    // a DOS code or the expected contents.
    std::uint16_t error = 0;
    auto file = files.open(dos_name, error);
    if (!file) return "error " + std::to_string(error);
    // One read of at most 64 bytes is enough for the short texts these tests write; a longer file
    // would be cut off.
    char text[64];
    std::size_t got = file->read_some(text, sizeof text, error);
    file->close();
    return std::string(text, got);
}

// A pipe that holds `bytes` and then ends, as one of the standard handles for the life of the
// object.
class piped_standard_handle {
  public:
    // The bytes are written before anyone reads, so they must fit in the pipe's buffer, or
    // WriteFile would wait with no reader to empty it. The tests pass ten bytes at most.
    piped_standard_handle(DWORD which, const std::string& bytes) : which_(which) {
        HANDLE reader = nullptr, writer = nullptr;
        if (!CreatePipe(&reader, &writer, nullptr, 0))
            throw std::runtime_error("CreatePipe failed");
        DWORD done = 0;
        WriteFile(writer, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        // With the only writer gone, a reader that has used up the bytes meets the end of the pipe
        // instead of waiting for more.
        CloseHandle(writer);
        saved_ = GetStdHandle(which);
        SetStdHandle(which, reader);
        pipe_ = reader;
    }
    // The saved handle goes back first, so the standard handle never names a pipe that is already
    // closed.
    ~piped_standard_handle() {
        SetStdHandle(which_, saved_);
        CloseHandle(pipe_);
    }

  private:
    DWORD which_;
    HANDLE saved_ = nullptr;
    HANDLE pipe_ = nullptr;
};

// Several system errors may share one DOS code: a sharing violation gives 5 like a denied access,
// both disk-full errors give 101, and an invalid name gives 2 like a missing file.
TEST(windows_dos_error_of, system_errors_with_a_dos_text) {
    struct {
        DWORD system_error;
        std::uint16_t dos_code;
    } cases[] = {{ERROR_SUCCESS, 0},        {ERROR_FILE_NOT_FOUND, 2},
                 {ERROR_PATH_NOT_FOUND, 3}, {ERROR_TOO_MANY_OPEN_FILES, 4},
                 {ERROR_ACCESS_DENIED, 5},  {ERROR_SHARING_VIOLATION, 5},
                 {ERROR_INVALID_HANDLE, 6}, {ERROR_INVALID_ACCESS, 12},
                 {ERROR_DISK_FULL, 101},    {ERROR_HANDLE_DISK_FULL, 101},
                 {ERROR_INVALID_NAME, 2}};
    for (auto [system_error, dos_code] : cases)
        EXPECT_EQ(dos_error_of(static_cast<int>(system_error)), dos_code) << system_error;
}

TEST(windows_dos_error_of, every_other_system_error_gets_a_code_outside_the_table) {
    // The error macros are long constants, so 4095 needs its L for the list to have a single
    // element type.
    for (long system_error : {ERROR_NOT_ENOUGH_MEMORY, ERROR_NOT_READY, ERROR_GEN_FAILURE,
                              ERROR_INVALID_PARAMETER, ERROR_NEGATIVE_SEEK, ERROR_BROKEN_PIPE,
                              ERROR_NO_DATA, ERROR_FILENAME_EXCED_RANGE, 4095L}) {
        std::uint16_t code = dos_error_of(static_cast<int>(system_error));
        // The code must differ from 0, or a failure would pass for success, and it must have no
        // message text, or the user would be told of some other error.
        EXPECT_NE(code, 0) << system_error;
        EXPECT_TRUE(error_message(code).empty()) << system_error << " gave " << code;
    }
}

// The relative names resolve only while the temporary directory is the current one. The files are
// created in mixed case and then asked for in other spellings.
TEST(windows_file_system, dos_names_are_the_systems_own) {
    fixture::temp_dir dir;
    dir.write("Demo.P22", "demo");
    std::filesystem::create_directories(dir.path() / "Sub");
    dir.write("Sub/Inner.p22", "inner");
    std::filesystem::create_directory(dir.path() / "folder.p22");
    windows_file_system files;
    // Dropping the first two characters below removes the drive, so C:\T\Sub\Inner.p22 becomes
    // \T\Sub\Inner.p22.
    std::string absolute = (dir.path() / "Sub" / "Inner.p22").string();
    // A missing file in an existing directory gives 2, a missing directory gives 3. The last name
    // is ten characters long: the eight of demo.p22, a zero byte and an x. Cut at the zero byte it
    // would open demo.p22, so error 2 shows that the whole name counts.
    struct {
        std::string dos_name, opens;
    } cases[] = {
        {"Demo.P22", "demo"},
        {"demo.p22", "demo"}, // names match without regard to case
        {"sub\\INNER.P22", "inner"},
        {".\\sub\\..\\demo.p22", "demo"},
        {absolute, "inner"}, // with its drive letter
        {upper(absolute), "inner"},
        {absolute.substr(2), "inner"}, // from the root of the current drive
        {"missing.p22", "error 2"},
        {"nowhere\\demo.p22", "error 3"},
        {"folder.p22", "error 5"},    // a directory is no file
        {"sub/inner.p22", "error 2"}, // a slash starts an option, it never separates
        {std::string("demo.p22\0x", 10), "error 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opened(files, c.dos_name), c.opens) << c.dos_name;
}

// None of the named files exist here, so the expansion works on the name alone and does not look
// at the disk.
TEST(windows_file_system, full_path_is_the_systems_expansion_in_upper_case) {
    fixture::temp_dir dir;
    windows_file_system files;
    std::string here = upper(dir.path().string());
    EXPECT_EQ(files.full_path("sub\\inner.p22"), here + "\\SUB\\INNER.P22");
    // The directory a is cancelled by the .. after it, although there is no such directory.
    EXPECT_EQ(files.full_path(".\\a\\..\\b.p22"), here + "\\B.P22");
    EXPECT_EQ(files.full_path("..\\x"), upper(dir.path().parent_path().string()) + "\\X");
    // An empty name expands to the current directory with a closing backslash and no file name.
    EXPECT_EQ(files.full_path(""), here + "\\") << "standard input";
}

TEST(windows_file_system, the_heading_names_the_file_by_its_full_path) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "ONE"});
    std::filesystem::create_directory(dir.path() / "Sub");
    fixture::write_library(dir.path() / "Sub" / "Lib.P22", lib);
    dir.touch("Sub/Lib.P22", 1992, 3, 7, 9, 5);
    // The library is named in lower case and without its extension, yet the heading must show the
    // full name with .P22.
    fixture::run_result result = fixture::run_in_process({"sub\\lib", "/q"});
    ASSERT_EQ(result.status, 0) << result.output;
    std::vector<std::string> lines = fixture::report_lines(result.output);
    // Stops the test here if the report is too short, since the next check reads the third line.
    ASSERT_GE(lines.size(), 3u);
    // Month, day, hour and minute are printed without leading zeros, so 09:05 appears as 9:5.
    EXPECT_EQ(lines[2], "--   RIZIZAZI  of file: " +
                            upper((dir.path() / "SUB" / "LIB.P22").string()) + "   1992-3-7  9:5");
}

// Local times in winter and in summer: each is shown with the daylight saving rule of its own
// date, not with the one in force today.
TEST(windows_file_system, the_stamp_is_the_time_of_the_last_write_in_local_time) {
    fixture::temp_dir dir;
    dir.write("demo.p22", "x");
    windows_file_system files;
    for (file_stamp local : {file_stamp{1992, 1, 7, 9, 5, 30}, file_stamp{1992, 7, 7, 9, 5, 30}}) {
        SYSTEMTIME wanted{};
        wanted.wYear = static_cast<WORD>(local.year);
        wanted.wMonth = static_cast<WORD>(local.month);
        wanted.wDay = static_cast<WORD>(local.day);
        wanted.wHour = static_cast<WORD>(local.hour);
        wanted.wMinute = static_cast<WORD>(local.minute);
        wanted.wSecond = static_cast<WORD>(local.second);
        SYSTEMTIME universal{};
        FILETIME written{};
        // The null argument selects the zone of this machine. In a zone one hour ahead of UTC in
        // winter and two in summer, 9:05:30 becomes 8:05:30 for January and 7:05:30 for July, and
        // the stamp must turn both back into 9:05:30.
        ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &wanted, &universal));
        ASSERT_TRUE(SystemTimeToFileTime(&universal, &written));
        // The right to write attributes is all that SetFileTime needs, and the contents stay
        // untouched.
        HANDLE handle = CreateFileA("demo.p22", FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &written));
        CloseHandle(handle);

        std::uint16_t error = 0;
        auto file = files.open("demo.p22", error);
        ASSERT_TRUE(file);
        file_stamp stamp = file->stamp(error);
        file->close();
        EXPECT_EQ(error, 0);
        EXPECT_EQ(
            std::tie(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second),
            std::tie(local.year, local.month, local.day, local.hour, local.minute, local.second))
            << local.month;
    }
}

TEST(windows_file_system, standard_input_is_a_stream_that_only_moves_forward) {
    piped_standard_handle input(STD_INPUT_HANDLE, "0123456789");
    windows_file_system files;
    std::uint16_t error = 0;
    auto file = files.open("", error);
    ASSERT_TRUE(file);
    EXPECT_TRUE(files.standard_input_taken());
    EXPECT_EQ(file->size(error), -1) << "a stream has no size";
    char text[16];
    EXPECT_EQ(file->read_some(text, 2, error), 2u);
    // Two bytes are read, so the position is 2. Moving to 5 means reading and dropping 2, 3 and 4,
    // and the next read starts at the digit 5.
    file->seek(5, 2, error);
    EXPECT_EQ(error, 0);
    std::size_t got = file->read_some(text, sizeof text, error);
    EXPECT_EQ(std::string(text, got), "56789");
    EXPECT_EQ(file->read_some(text, sizeof text, error), 0u) << "the end of the pipe";
    // All ten bytes are used up, so the position is 10 and a target of 1 lies behind it.
    file->seek(1, 10, error);
    EXPECT_NE(error, 0) << "a stream cannot move back";
    // Clears the code left by the refused seek, so the next check sees only what stamp reports.
    error = 0;
    file->stamp(error);
    EXPECT_EQ(error, 0) << "a stream's stamp is no failure";
    EXPECT_EQ(file->close(), 0);
}

TEST(windows_keys, a_pipe_gives_one_byte_a_key_then_the_end_of_input) {
    piped_standard_handle input(STD_INPUT_HANDLE, std::string("a\0H\xff", 4));
    windows_file_system files;
    windows_keys keys(files);
    // A zero byte is a key like any other, and the byte 0xff must come back as 255, not as a
    // negative number.
    for (int expected : {int{'a'}, 0, int{'H'}, 255})
        EXPECT_EQ(keys.next_key(), expected);
    EXPECT_EQ(keys.next_key(), key_end_of_input);
    EXPECT_EQ(keys.next_key(), key_end_of_input) << "the end stays the end";
}

TEST(windows_keys, a_break_request_ends_the_wait) {
    // A byte is already waiting in the pipe, so the test also shows that a break goes ahead of a
    // key that is ready.
    piped_standard_handle input(STD_INPUT_HANDLE, "a");
    windows_file_system files;
    windows_keys keys(files);
    break_requested.store(true);
    int key = keys.next_key();
    // The flag is shared by the whole process and is lowered before the check, so no later test
    // starts with a break pending.
    break_requested.store(false);
    EXPECT_EQ(key, key_break);
}

TEST(windows_output, bytes_reach_standard_output_as_they_are) {
    HANDLE reader = nullptr, writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, writer);
    windows_output output;
    // The count of 9 takes in the zero byte that closes the literal, so the text holds two zero
    // bytes, one on each side of the c.
    std::string bytes("a\r\nb\n\x1a\0c", 9);
    std::uint16_t failure = output.write_all(bytes.data(), bytes.size());
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    // The writer is closed before the read, so if nothing had been written ReadFile would fail at
    // once instead of waiting forever.
    CloseHandle(writer);
    EXPECT_EQ(failure, 0);
    char text[32];
    DWORD got = 0;
    ReadFile(reader, text, sizeof text, &got, nullptr);
    CloseHandle(reader);
    EXPECT_EQ(std::string(text, got), bytes) << "no CR is added and no Ctrl-Z ends the text";
}

TEST(windows_output, a_write_to_a_closed_pipe_fails_with_a_code) {
    HANDLE reader = nullptr, writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
    // With no reader left, the system refuses the write, and write_all must pass that on as a code
    // other than 0.
    CloseHandle(reader);
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, writer);
    windows_output output;
    std::uint16_t failure = output.write_all("x", 1);
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(writer);
    EXPECT_NE(failure, 0);
}

} // namespace
