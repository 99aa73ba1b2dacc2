#include "host/host_path_files.hpp"

#include <string>
#include <windows.h>

#include "host/dos_codes.hpp"
#include "host/dos_error.hpp"
#include "host/windows/windows_files.hpp"

namespace {

bool is_utf8(std::string_view text) {
    // Empty text is accepted first because MultiByteToWideChar fails on a length of 0. With no
    // output buffer the call only counts, and MB_ERR_INVALID_CHARS makes it return 0 for malformed
    // bytes.
    return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

// Whether a part of a name between separators is longer than any file system of Windows lets a
// name be (255 UTF-16 units), which some report as a name not found instead.
bool has_part_too_long(std::wstring_view name) {
    constexpr std::size_t longest_part = 255;
    std::size_t part = 0;
    for (wchar_t c : name) {
        // A separator restarts the count, so two parts of 200 units pass, while the 256th unit of
        // a single part ends the scan with true.
        part = c == L'\\' || c == L'/' ? 0 : part + 1;
        if (part > longest_part) return true;
    }
    return false;
}

open_refusal refusal_of(DWORD failure) {
    switch (failure) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return open_refusal::not_found;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return open_refusal::permission;
    default:
        return open_refusal::other;
    }
}

} // namespace

opened_facts host_path_files::standard_input_facts() {
    return {};
}

std::unique_ptr<file_backend> host_path_files::open_host_name(std::string_view host_name,
                                                              std::uint16_t& error) {
    // A name that is not UTF-8 names no file: its wide text would have U+FFFD where its bytes
    // were, and so name another file, should one be called that.
    if (!is_utf8(host_name)) {
        refusal_ = open_refusal::not_found;
        error = dos_code::file_not_found;
        return nullptr;
    }
    std::wstring name = wide_of(host_name);
    if (has_part_too_long(name)) {
        refusal_ = open_refusal::other;
        error = dos_code::name_too_long;
        return nullptr;
    }
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        refusal_ = open_refusal::folder;
        error = dos_code::access_denied;
        return nullptr;
    }
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD failure = GetLastError();
        refusal_ = refusal_of(failure);
        error = dos_error_of(static_cast<int>(failure));
        return nullptr;
    }
    // An open on Windows does not wait for the other end of a pipe or a device, so the kind of
    // file is known from the handle before anything is read.
    bool disk_file = GetFileType(handle) == FILE_TYPE_DISK;
    if (regular_only_ && !disk_file) {
        CloseHandle(handle);
        refusal_ = open_refusal::not_regular;
        error = dos_code::access_denied;
        return nullptr;
    }
    if (disk_file) {
        LARGE_INTEGER size{};
        FILETIME written{};
        SYSTEMTIME universal{};
        if (GetFileSizeEx(handle, &size)) facts_.size = size.QuadPart;
        if (GetFileTime(handle, nullptr, nullptr, &written) &&
            FileTimeToSystemTime(&written, &universal)) {
            facts_.has_time = true;
            facts_.modified = {universal.wYear, universal.wMonth,  universal.wDay,
                               universal.wHour, universal.wMinute, universal.wSecond};
        }
    }
    return windows_file_of(handle);
}

std::string host_path_files::absolute_path(std::string_view host_name) {
    std::wstring name = wide_of(host_name);
    wchar_t buffer[4096];
    // Returns 0 on failure and the size needed when the buffer is too small, so in both cases the
    // name is given back as it came. The file need not exist.
    DWORD length = GetFullPathNameW(name.c_str(), 4096, buffer, nullptr);
    return length > 0 && length < 4096 ? utf8_of(buffer, static_cast<int>(length))
                                       : std::string(host_name);
}
