#include "host/staged_output.hpp"

#include "host/break_flag.hpp"
#include "host/dos_codes.hpp"
#include "host/dos_error.hpp"
#include "host/temporary_names.hpp"
#include "host/windows/windows_files.hpp"

#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>

namespace {

std::string why(DWORD error) {
    return "system error " + std::to_string(error);
}

// Keeps the separator, so a name can be appended directly: "out\a.txt" gives "out\", "C:a.txt"
// gives "C:", and a bare name gives an empty string.
std::string folder_of(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\:");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string last_part(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\:");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The longest name a folder takes, in UTF-16 units, on NTFS, FAT32 and ReFS alike.
constexpr std::size_t longest_name = 255;

bool short_form_for(std::string_view target) {
    return needs_short_form(wide_of(last_part(target)).size(), GetCurrentProcessId(), longest_name);
}

// A name beside `target` that no other run picks: the process's number and a count.
std::string temporary_path(std::string_view target, unsigned attempt) {
    return folder_of(target) + temporary_name(last_part(target), short_form_for(target),
                                              GetCurrentProcessId(), attempt);
}

// Whether the process numbered `pid` is gone: it cannot be opened because there is none, or it
// has ended and only a handle to it is left. A process that is there but refuses to be opened
// (another user's) is there.
bool process_gone(std::uint64_t pid) {
    if (pid > 0xFFFFFFFFu || pid == GetCurrentProcessId()) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

// Why `target` must not be replaced by a file, or none: a folder, or a device name.
std::optional<std::string> unfit_target(const std::string& target) {
    DWORD attributes = GetFileAttributesW(wide_of(target).c_str());
    // No attributes usually means no such file yet, which is fit. Other causes show up when the
    // temporary file is created.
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

// Removes the temporary `path` that a process now gone left: a file, or a folder and the files
// in it. A link (a reparse point) is never followed nor removed.
void remove_left_temporary(const std::string& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
    std::wstring wide = wide_of(path);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(wide.c_str());
        return;
    }
    std::vector<std::wstring> files;
    each_entry(path, [&](const std::wstring& part) {
        DWORD part_attributes = GetFileAttributesW(part.c_str());
        if (part_attributes != INVALID_FILE_ATTRIBUTES &&
            (part_attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
            files.push_back(part);
        return true;
    });
    for (const std::wstring& file : files)
        DeleteFileW(file.c_str());
    RemoveDirectoryW(wide.c_str());
}

// Removes the temporaries of `target` whose process is gone.
void remove_left_temporaries(std::string_view target) {
    std::string folder = folder_of(target), name = last_part(target);
    bool short_form = short_form_for(target);
    struct left {
        std::string path;
        DWORD attributes;
    };
    std::vector<left> found;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(wide_of(folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string entry_name =
            utf8_of(entry.cFileName, static_cast<int>(std::wcslen(entry.cFileName)));
        if (std::optional<std::uint64_t> owner = temporary_owner(entry_name, name, short_form);
            owner && process_gone(*owner))
            found.push_back({folder + entry_name, entry.dwFileAttributes});
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    for (const left& l : found)
        remove_left_temporary(l.path, l.attributes);
}

// Writes what the file at `path` holds to the disk. None, or why not. Windows offers no sync of
// a folder's names; the rename is written through instead.
std::optional<std::string> sync_file(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return why(GetLastError());
    std::optional<std::string> failure;
    if (!FlushFileBuffers(file)) failure = why(GetLastError());
    CloseHandle(file);
    return failure;
}

// The file, or each file of the folder, at `path` on the disk.
std::optional<std::string> sync_temporary(const std::string& path, bool folder) {
    if (!folder) return sync_file(wide_of(path));
    std::optional<std::string> failure;
    each_entry(path, [&](const std::wstring& part) {
        failure = sync_file(part);
        return !failure;
    });
    return failure;
}

// Removes the file named `target` followed by `suffix`, never a folder; none when it is gone or
// was never there, else why it stays.
std::optional<std::string> remove_companion(std::string_view target, std::string_view suffix) {
    std::string path = std::string(target) + std::string(suffix);
    DWORD attributes = GetFileAttributesW(wide_of(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return last_part(path) + std::string(" is a folder");
    if (!DeleteFileW(wide_of(path).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        return last_part(path) + ": " + why(GetLastError());
    return std::nullopt;
}
} // namespace

std::optional<std::string> staged_output::reserve_file(std::string_view target, new_file* keep) {
    target_ = target;
    if (auto unfit = unfit_target(target_)) return unfit;
    remove_left_temporaries(target_);
    for (unsigned attempt = 0; attempt < temporary_attempts; ++attempt) {
        std::string name = temporary_path(target, attempt);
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
    remove_left_temporaries(target_);
    for (unsigned attempt = 0; attempt < temporary_attempts; ++attempt) {
        std::string name = temporary_path(target_, attempt);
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

std::optional<std::string>
staged_output::commit(std::initializer_list<std::string_view> companions) {
    if (temporary_.empty()) return std::string("nothing was written");
    if (sync_) {
        if (std::optional<std::string> failure = sync_temporary(temporary_, folder_)) {
            discard();
            return failure;
        }
    }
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
    DWORD how = (folder_ ? 0 : MOVEFILE_REPLACE_EXISTING) | (sync_ ? MOVEFILE_WRITE_THROUGH : 0);
    if (!MoveFileExW(wide_of(temporary_).c_str(), target.c_str(), how)) {
        std::string failure = why(GetLastError());
        discard();
        return failure;
    }
    temporary_.clear();
    std::optional<std::string> failure;
    for (std::string_view suffix : companions)
        if (auto stays = remove_companion(target_, suffix); stays && !failure) failure = stays;
    return failure;
}

std::string staged_output::scratch_prefix() const {
    return folder_of(target_) + scratch_name_start(GetCurrentProcessId());
}

void staged_output::discard() {
    if (temporary_.empty()) return;
    if (folder_) {
        // The files go first because RemoveDirectoryW takes only an empty folder.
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

// Windows does not rename a file that is open without leave to delete it, which SQLite does not
// give.
bool renames_open_files() {
    return false;
}

bool companion_present(std::string_view target, std::string_view suffix) {
    return GetFileAttributesW(wide_of(std::string(target) + std::string(suffix)).c_str()) !=
           INVALID_FILE_ATTRIBUTES;
}

new_file::~new_file() {
    // Releases the handle without calling flush or reporting a failure; close does both. A
    // negative handle_ means none is open.
    if (handle_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void new_file::fail(unsigned long host_error) {
    DWORD error = static_cast<DWORD>(host_error);
    failure_ = why(error);
    failure_code_ = dos_error_of(static_cast<int>(error));
    // A write that takes no bytes can leave the last error at 0, which would read as success, so a
    // failure is given a code other than 0.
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

// Once failure_ is set, further text is dropped without a write, so the first error is the one
// close reports.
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
    // Must run while the handle is still open. CloseHandle's own error counts only when no earlier
    // failure is kept.
    flush();
    if (!CloseHandle(reinterpret_cast<HANDLE>(handle_)) && !failure_) fail(GetLastError());
    handle_ = -1;
    return failure_;
}
