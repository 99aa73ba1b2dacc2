#include "host/staged_output.hpp"

#include "host/break_flag.hpp"
#include "host/dos_codes.hpp"
#include "host/dos_error.hpp"
#include "host/windows/windows_files.hpp"

#include <string>
#include <windows.h>

namespace {

std::string why(DWORD error) {
    return "system error " + std::to_string(error);
}

std::string folder_of(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\:");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string last_part(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\:");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string temporary_name(std::string_view target, unsigned attempt) {
    return folder_of(target) + "." + last_part(target) + ".tmp-" +
           std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
}

// Why `target` must not be replaced by a file, or none: a folder, or a device name.
std::optional<std::string> unfit_target(const std::string& target) {
    DWORD attributes = GetFileAttributesW(wide_of(target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::string("is a folder");
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return std::string("is not a regular file");
    return std::nullopt;
}

// Calls `take` with each name in a folder but "." and ".."; false when the folder cannot be read.
template <class taker> bool each_entry(const std::string& folder, taker take) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide_of(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (!take(wide_of(folder) + L"\\" + name)) break;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}
} // namespace

std::optional<std::string> staged_output::reserve_file(std::string_view target, new_file* keep) {
    target_ = target;
    if (auto unfit = unfit_target(target_)) return unfit;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporary_name(target, attempt);
        HANDLE handle = CreateFileW(wide_of(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            if (keep)
                keep->handle_ = reinterpret_cast<std::intptr_t>(handle);
            else
                CloseHandle(handle);
            // Moved, not copied: nothing may fail once the name is made, or it would stay.
            temporary_ = std::move(name);
            folder_ = false;
            return std::nullopt;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return why(GetLastError());
    }
    return why(ERROR_FILE_EXISTS);
}

std::optional<std::string> staged_output::reserve_folder(std::string_view target,
                                                         bool& unsuitable) {
    unsuitable = false;
    target_ = target;
    DWORD attributes = GetFileAttributesW(wide_of(target_).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        bool full = false;
        bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        if (!folder || !each_entry(target_, [&](const std::wstring&) { return !(full = true); }) ||
            full) {
            unsuitable = true;
            return std::string("is not an empty folder");
        }
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporary_name(target_, attempt);
        if (CreateDirectoryW(wide_of(name).c_str(), nullptr)) {
            // Moved, not copied: nothing may fail once the name is made, or it would stay.
            temporary_ = std::move(name);
            folder_ = true;
            return std::nullopt;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return why(GetLastError());
    }
    return why(ERROR_ALREADY_EXISTS);
}

std::optional<std::string> staged_output::commit() {
    if (temporary_.empty()) return std::string("nothing was written");
    // A break asked for by now leaves the old file; one that comes later waits for the rename and
    // finds the run done.
    break_hold hold;
    if (hold.broken()) {
        discard();
        return std::string(staged_output::broken);
    }
    std::wstring target = wide_of(target_);
    // A folder does not replace a folder: the empty one in the way goes first.
    if (folder_) RemoveDirectoryW(target.c_str());
    if (!MoveFileExW(wide_of(temporary_).c_str(), target.c_str(),
                     folder_ ? 0 : MOVEFILE_REPLACE_EXISTING)) {
        std::string failure = why(GetLastError());
        discard();
        return failure;
    }
    temporary_.clear();
    return std::nullopt;
}

void staged_output::discard() {
    if (temporary_.empty()) return;
    if (folder_) {
        each_entry(temporary_, [](const std::wstring& path) {
            DeleteFileW(path.c_str());
            return true;
        });
        RemoveDirectoryW(wide_of(temporary_).c_str());
    } else {
        DeleteFileW(wide_of(temporary_).c_str());
    }
    temporary_.clear();
}

new_file::~new_file() {
    if (handle_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void new_file::fail(unsigned long host_error) {
    DWORD error = static_cast<DWORD>(host_error);
    failure_ = why(error);
    failure_code_ = dos_error_of(static_cast<int>(error));
    if (failure_code_ == 0) failure_code_ = dos_code::other_failure;
}

std::optional<std::string> new_file::create(const std::string& path) {
    HANDLE handle = CreateFileW(wide_of(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail(GetLastError());
        return failure_;
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return std::nullopt;
}

void new_file::write_out(std::string_view rest) {
    while (!rest.empty() && !failure_) {
        DWORD put = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle_), rest.data(),
                       static_cast<DWORD>(rest.size()), &put, nullptr) ||
            put == 0) {
            fail(GetLastError());
            break;
        }
        rest.remove_prefix(put);
    }
}

std::optional<std::string> new_file::close() {
    if (handle_ < 0) return failure_ ? failure_ : std::string("not open");
    flush();
    if (!CloseHandle(reinterpret_cast<HANDLE>(handle_)) && !failure_) fail(GetLastError());
    handle_ = -1;
    return failure_;
}
