/*
 * Answers questions about folders and files through readdir and the stat calls. list_folder
 * classifies each name relative to the open folder's descriptor, so no entry's path has to be put
 * together.
 */
#include "host/folders.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

#include "host/dos_error.hpp"

namespace {
struct folder_closer {
    void operator()(DIR* folder) const { closedir(folder); }
};

folder_entry_kind kind_of(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return folder_entry_kind::regular;
    if (S_ISDIR(info.st_mode)) return folder_entry_kind::folder;
    return folder_entry_kind::other;
}

// An entry's kind, from the folder's descriptor: a link counts as what it leads to when that is a
// regular file, and as nothing the walk takes otherwise.
folder_entry_kind entry_kind(int folder, const dirent& entry) {
    struct stat info {};
    if (fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return folder_entry_kind::other;
    if (!S_ISLNK(info.st_mode)) return kind_of(info);
    // Only a link gets this far, and flags of 0 follow it. A broken link fails here and counts as
    // other.
    if (fstatat(folder, entry.d_name, &info, 0) != 0) return folder_entry_kind::other;
    return S_ISREG(info.st_mode) ? folder_entry_kind::regular : folder_entry_kind::other;
}
} // namespace

folder_listing list_folder(std::string_view path) {
    folder_listing listing;
    // opendir needs a closing NUL, which a string_view does not promise.
    std::string name(path);
    std::unique_ptr<DIR, folder_closer> folder(opendir(name.c_str()));
    if (!folder) {
        listing.error = dos_error_of(errno);
        return listing;
    }
    // The descriptor belongs to the DIR and is closed with it, so it must not be closed
    // separately.
    int descriptor = dirfd(folder.get());
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared on each round because entry_kind may have set it for the entry before.
        errno = 0;
        const dirent* entry = readdir(folder.get());
        if (!entry) break;
        std::string_view own(entry->d_name);
        if (own == "." || own == "..") continue;
        listing.entries.push_back({std::string(own), entry_kind(descriptor, *entry)});
    }
    if (errno != 0) {
        listing.error = dos_error_of(errno);
        // A listing that broke off partway is emptied, so a part is not taken for the whole
        // folder.
        listing.entries.clear();
    }
    return listing;
}

bool names_folder(std::string_view path) {
    std::string name(path);
    struct stat info {};
    return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::int64_t regular_file_size(std::string_view path) {
    std::string name(path);
    struct stat info {};
    if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<std::int64_t>(info.st_size);
}

bool ends_in_separator(std::string_view folder) {
    return folder.ends_with('/');
}
