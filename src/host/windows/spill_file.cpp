/*
 * Provides a temporary file that is written, rewound and read back through a single handle, and
 * counts the processors available. The file lives exactly as long as its handle: destroying the
 * object closes it, and the system then deletes the file. Reads and writes share one file
 * position, so rewind must come between writing the data and reading it from the start.
 */
#include "host/spill_file.hpp"

#include <string>
#include <windows.h>

#include "host/dos_error.hpp"

namespace {
std::uint16_t code_of(DWORD failure) {
    return dos_error_of(static_cast<int>(failure));
}

class windows_spill_file final : public spill_file {
  public:
    explicit windows_spill_file(HANDLE handle) : handle_(handle) {}
    ~windows_spill_file() override { CloseHandle(handle_); }
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        while (count > 0) {
            // WriteFile takes a 32-bit count, so larger requests go in pieces of at most 1 GiB:
            // 2.5 GiB takes at least three calls. The loop advances by what was really written,
            // which may be less than the piece.
            DWORD piece = count > 1u << 30 ? 1u << 30 : static_cast<DWORD>(count);
            DWORD wrote = 0;
            if (!WriteFile(handle_, bytes, piece, &wrote, nullptr) || wrote == 0)
                return code_of(GetLastError());
            bytes += wrote;
            count -= wrote;
        }
        return 0;
    }
    std::uint16_t rewind() override {
        LARGE_INTEGER start{};
        return SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) ? std::uint16_t{0}
                                                                     : code_of(GetLastError());
    }
    // May return fewer bytes than asked for. At the end of the file it returns 0 and leaves error
    // untouched, so the caller must clear error beforehand to tell the end from a failure.
    std::size_t read_some(char* into, std::size_t count, std::uint16_t& error) override {
        DWORD piece = count > 1u << 30 ? 1u << 30 : static_cast<DWORD>(count);
        DWORD got = 0;
        if (!ReadFile(handle_, into, piece, &got, nullptr)) {
            error = code_of(GetLastError());
            return 0;
        }
        return got;
    }

  private:
    HANDLE handle_;
};

// $TMPDIR where it is set, else the folder GetTempPath names.
std::wstring temporary_folder() {
    wchar_t given[MAX_PATH + 1];
    DWORD length = GetEnvironmentVariableW(L"TMPDIR", given, MAX_PATH + 1);
    // A value that does not fit makes the call return the size it needs, which is above MAX_PATH;
    // such a value is passed over like an unset one.
    if (length > 0 && length <= MAX_PATH) return std::wstring(given, length);
    length = GetTempPathW(MAX_PATH + 1, given);
    return std::wstring(given, length);
}
} // namespace

std::unique_ptr<spill_file> make_spill_file(std::uint16_t& error) {
    std::wstring folder = temporary_folder();
    wchar_t name[MAX_PATH + 1];
    // With 0 as the number, the call picks an unused name and creates an empty file under it,
    // which holds the name until CREATE_ALWAYS reopens it below.
    if (GetTempFileNameW(folder.c_str(), L"riz", 0, name) == 0) {
        error = code_of(GetLastError());
        return nullptr;
    }
    // Deleted when closed, by whatever ends the process.
    HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = code_of(GetLastError());
        // The delete-on-close flag never took effect, so the empty file is removed by hand, after
        // the error has been read.
        DeleteFileW(name);
        return nullptr;
    }
    return std::make_unique<windows_spill_file>(handle);
}

unsigned available_cores() {
    DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}
