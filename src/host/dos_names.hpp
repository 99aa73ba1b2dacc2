#pragma once
#include <string>
#include <string_view>
#include <vector>

// DOS names on a host file system. A backslash separates the parts of a name (a slash cannot: it
// starts options); a leading drive "X:" is dropped, so there is one root. `current_dir` is the host
// path of the current directory, `ends_in` the names of its entries are looked up through.

// The textual full path of a DOS name for the report heading: the current directory in front of a
// relative name, "." and ".." and doubled separators folded, ASCII letters in upper case. The empty
// name (standard input) gives the current directory and a slash. An empty `current_dir` is one
// that cannot be named: a relative name is then shown folded as it stands, with no directory
// made up in front of it.
std::string dos_full_path(std::string_view dos_name, std::string_view current_dir);

// The parts of a DOS name behind its drive, split at backslashes, and whether it starts at the
// root. A name has at most max_parts parts; the parts of a deeper one stop there.
struct dos_path_parts {
    static constexpr int max_parts = 64;
    bool absolute = false;
    std::vector<std::string> parts;
    bool too_deep = false;
};
dos_path_parts split_dos_name(std::string_view dos_name);

// Folds "." and ".." as text: ".." takes back the part before it. At the start of an absolute
// name it is dropped (nothing is above the root); at the start of a relative one it stays, for the
// current directory to answer. A DOS name has no links, so a ".." behind a linked folder goes back
// to the folder the name shows, as the heading says, not to the parent of the link's target.
void fold_dots(dos_path_parts& name);
