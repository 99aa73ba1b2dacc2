/*
 * Lists a folder's entries with their kinds and answers small questions about paths, taking UTF-8
 * and handing wide text to the system. A listing is all or nothing: it carries either the entries
 * found or an error and no entries. Failures come back as values: a DOS code in the listing,
 * false, or -1 for a size.
 */
#include "host/folders.hpp"

#include <cwchar>
#include <windows.h>

#include "host/dos_codes.hpp"
#include "host/windows/windows_files.hpp"

namespace {

// A reparse point (a link or a junction) to a folder is not walked into; one to a file is taken
// when it leads to a regular file.
folder_entry_kind kind_of(const WIN32_FIND_DATAW& found, const std::wstring& full) {
    bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return folder ? folder_entry_kind::folder : folder_entry_kind::regular;
    if (folder) return folder_entry_kind::other;
    // Opened without FILE_FLAG_OPEN_REPARSE_POINT, so the handle is the link's target and the
    // checks below judge that, not the link. A link that leads nowhere fails here and counts as
    // other.
    HANDLE handle = CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return folder_entry_kind::other;
    BY_HANDLE_FILE_INFORMATION info{};
    bool regular = GetFileInformationByHandle(handle, &info) != 0 &&
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                   GetFileType(handle) == FILE_TYPE_DISK;
    CloseHandle(handle);
    return regular ? folder_entry_kind::regular : folder_entry_kind::other;
}

std::uint16_t code_of(DWORD failure) {
    switch (failure) {
    case ERROR_FILE_NOT_FOUND:
        return dos_code::file_not_found;
    case ERROR_PATH_NOT_FOUND:
        return dos_code::path_not_found;
    default:
        return dos_code::access_denied;
    }
}
} // namespace

folder_listing list_folder(std::string_view path) {
    folder_listing listing;
    std::wstring folder = wide_of(path);
    // The "*" and each found name are appended to this text, so "C:\data" must become "C:\data\".
    // An empty path stays empty and searches the current folder.
    if (!folder.empty() && !ends_in_separator(path)) folder += L'\\';
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        listing.error = code_of(GetLastError());
        return listing;
    }
    do {
        std::wstring own = found.cFileName;
        if (own == L"." || own == L"..") continue;
        listing.entries.push_back(
            {utf8_of(found.cFileName, static_cast<int>(wcslen(found.cFileName))),
             kind_of(found, folder + own)});
    } while (FindNextFileW(search, &found));
    // Read before FindClose, which may change the last error. ERROR_NO_MORE_FILES is the normal
    // end; any other code means the walk was cut short, so the partial entries are dropped.
    DWORD last = GetLastError();
    FindClose(search);
    if (last != ERROR_NO_MORE_FILES) {
        listing.error = code_of(last);
        listing.entries.clear();
    }
    return listing;
}

bool names_folder(std::string_view path) {
    DWORD attributes = GetFileAttributesW(wide_of(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::int64_t regular_file_size(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide_of(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32.
    // Halves of 1 and 5 give 4294967301.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                     data.nFileSizeLow);
}

bool ends_in_separator(std::string_view folder) {
    if (folder.ends_with('/') || folder.ends_with('\\')) return true;
    // "C:" alone means the current folder of that drive; a backslash after it would name the root
    // instead.
    return folder.size() == 2 && folder[1] == ':' &&
           ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
}
