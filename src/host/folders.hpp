#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Folders as the host names them, for a walk through an estate of files.

// What an entry of a folder is to the walk: a regular file (or a link to one), a folder of its
// own (a link to a folder is not one, so that no loop can form), or anything else, which the walk
// passes over (FIFOs, devices, sockets, broken links, links to folders).
enum class folder_entry_kind : std::uint8_t { regular, folder, other };

struct folder_entry {
    std::string name; // the entry's own name, bytes
    folder_entry_kind kind = folder_entry_kind::other;
};

// The entries of one folder, in no particular order, without "." and "..". A folder that cannot
// be read gives its DOS code and no entries.
struct folder_listing {
    std::vector<folder_entry> entries;
    std::uint16_t error = 0;
};
folder_listing list_folder(std::string_view path);

// Whether a folder's name as given already ends where the names below it begin, so that no '/'
// goes between them: it ends in a separator ('/', and on Windows '\\' too), or on Windows it is a
// drive alone ("C:"), where a '/' added would name the drive's root instead of its current folder.
bool ends_in_separator(std::string_view folder);

// Whether a name is a folder, a link to one followed.
bool names_folder(std::string_view path);

// The size of a regular file, a link to one followed; -1 for anything else or a name not found.
std::int64_t regular_file_size(std::string_view path);
