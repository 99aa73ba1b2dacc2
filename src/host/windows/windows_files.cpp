#include "host/windows/windows_files.hpp"

#include <algorithm>
#include <windows.h>

#include "host/ascii_case.hpp"
#include "host/dos_codes.hpp"
#include "host/dos_error.hpp"
#include "host/windows/handle_wait.hpp"

namespace {

std::uint16_t last_dos_error() {
    return dos_error_of(static_cast<int>(GetLastError()));
}

// The dots that end the last part of a name; none when that part is only dots ("." or "..").
std::size_t trailing_dots(std::string_view name) {
    std::size_t start = name.find_last_of("\\:");
    std::string_view last = start == std::string_view::npos ? name : name.substr(start + 1);
    std::size_t kept = last.find_last_not_of('.');
    return kept == std::string_view::npos ? 0 : last.size() - kept - 1;
}

// One open handle. Only a disk file can be repositioned and has a size; a pipe, the console or a
// device is a stream that moves forward by reading, as standard input on POSIX does.
class windows_file final : public file_backend {
  public:
    windows_file(HANDLE handle, bool disk) : handle_(handle), disk_(disk) {}
    ~windows_file() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

    // A read that waits (the console, an idle pipe) is ended by a break: it fails, and the caller
    // finds the break before it reports the failure.
    std::size_t read_some(char* into, std::size_t count, std::uint16_t& error) override {
        if (!disk_) {
            wait_outcome waited = wait_until_readable(handle_);
            if (waited == wait_outcome::end_of_input) return 0;
            if (waited == wait_outcome::break_requested) return interrupted(error);
        }
        DWORD wanted = count < 0x40000000 ? static_cast<DWORD>(count) : 0x40000000;
        DWORD got = 0;
        BOOL read = ReadFile(handle_, into, wanted, &got, nullptr);
        DWORD failure = read ? ERROR_SUCCESS : GetLastError();
        // Ctrl-C ends a read of the console that waits for a line, with no byte or as aborted,
        // before its handler has set the break flag.
        if (got == 0 && (read || failure == ERROR_OPERATION_ABORTED) && !disk_ &&
            is_console(handle_) && break_follows())
            return interrupted(error);
        if (read) return got;
        // The writer of a pipe went away: that is the end of the input, not a failure.
        if (failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF) return 0;
        error = dos_error_of(static_cast<int>(failure));
        return 0;
    }
    std::int64_t size(std::uint16_t& error) override {
        if (!disk_) return -1;
        LARGE_INTEGER answer{};
        if (!GetFileSizeEx(handle_, &answer)) {
            error = last_dos_error();
            return -1;
        }
        return answer.QuadPart;
    }
    // A disk file's size and time of its last write, so that a walk can tell whether another
    // program changed it while it was read; a stream has neither.
    file_version version(std::uint16_t& error) override {
        if (!disk_) return {};
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(handle_, &info)) {
            error = last_dos_error();
            return {};
        }
        auto wide = [](DWORD high, DWORD low) {
            return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
        };
        // FILETIME counts 100 ns from 1601; from 1970 in nanoseconds, as on POSIX.
        constexpr std::int64_t from_1601_to_1970 = 116444736000000000;
        std::int64_t written =
            wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
        return {wide(info.nFileSizeHigh, info.nFileSizeLow), (written - from_1601_to_1970) * 100};
    }
    void seek(std::int64_t position, std::int64_t current, std::uint16_t& error) override {
        if (disk_) {
            LARGE_INTEGER where{};
            where.QuadPart = position;
            if (!SetFilePointerEx(handle_, where, nullptr, FILE_BEGIN)) error = last_dos_error();
            return;
        }
        if (position < current) {
            error = dos_error_of(ERROR_SEEK_ON_DEVICE);
            return;
        }
        read_forward(position - current, error);
    }
    file_stamp stamp(std::uint16_t& error) override {
        SYSTEMTIME local{};
        if (disk_) {
            FILETIME written{};
            SYSTEMTIME universal{};
            // The local time of that moment, with the daylight saving rule of its own date, as
            // localtime gives it on POSIX; FileTimeToLocalFileTime would apply today's offset.
            if (!GetFileTime(handle_, nullptr, nullptr, &written) ||
                !FileTimeToSystemTime(&written, &universal) ||
                !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
                error = last_dos_error();
                return {};
            }
        } else {
            // A stream has no time of its own: its data is being written now.
            GetLocalTime(&local);
        }
        return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
    }
    std::uint16_t close() override {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) ? 0 : last_dos_error();
    }

  private:
    static std::size_t interrupted(std::uint16_t& error) {
        error = dos_error_of(ERROR_OPERATION_ABORTED);
        return 0;
    }

    HANDLE handle_;
    bool disk_;
};

} // namespace

std::string utf8_of(const wchar_t* text, int length) {
    if (length <= 0) return {};
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::wstring wide_of(std::string_view text) {
    if (text.empty()) return {};
    int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::unique_ptr<file_backend> windows_file_of(HANDLE handle) {
    return std::make_unique<windows_file>(handle, GetFileType(handle) == FILE_TYPE_DISK);
}

std::unique_ptr<file_backend> windows_file_system::open(std::string_view dos_name,
                                                        std::uint16_t& error) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (dos_name.empty()) {
        HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        if (input == nullptr || input == INVALID_HANDLE_VALUE) {
            error = dos_code::invalid_handle;
            return nullptr;
        }
        if (!DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &handle, 0, FALSE,
                             DUPLICATE_SAME_ACCESS)) {
            error = last_dos_error();
            return nullptr;
        }
        standard_input_taken_ = true;
    } else {
        if (dos_name.find('/') != std::string_view::npos ||
            dos_name.find('\0') != std::string_view::npos) {
            error = dos_code::file_not_found;
            return nullptr;
        }
        std::string name(dos_name);
        // Read-only, and others may go on reading and writing the file, as under DOS without SHARE.
        handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = last_dos_error();
            return nullptr;
        }
    }
    DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_DISK) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(handle, &info) &&
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            CloseHandle(handle);
            error = dos_code::access_denied;
            return nullptr;
        }
    }
    return windows_file_of(handle);
}

std::string windows_file_system::full_path(std::string_view dos_name) {
    char buffer[MAX_PATH + 1];
    DWORD length = 0;
    if (dos_name.empty()) {
        length = GetCurrentDirectoryA(sizeof buffer, buffer);
        if (length > 0 && length < sizeof buffer - 1 && buffer[length - 1] != '\\')
            buffer[length++] = '\\';
    } else {
        std::string name(dos_name.substr(0, dos_name.find('\0')));
        length = GetFullPathNameA(name.c_str(), sizeof buffer, buffer, nullptr);
    }
    // A path longer than the buffer cannot be a file that was opened here; keep the name as given.
    std::string path =
        length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string(dos_name);
    // The system drops the dots that end a name ("LIB." is the file LIB); the heading shows the
    // name as it was written, as the DOS expansion of a name does.
    std::size_t dots = trailing_dots(dos_name);
    if (dots > 0) path.append(dots - std::min(dots, trailing_dots(path)), '.');
    for (char& c : path)
        c = upper_ascii(c);
    return path;
}
