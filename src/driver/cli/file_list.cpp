/*
 * Builds the ordered list of files for a run. Operand names come first, then the names from each
 * list in turn; each becomes one entry or, for a folder in a recursive run, the sorted files below
 * it. Places are numbered over the whole result before the shard picks from it, so a file keeps
 * its place whichever shard takes it. A usage error or an unreadable list ends the work early,
 * with no files in the result.
 */
#include "driver/cli/file_list.hpp"

#include <algorithm>
#include <optional>
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "catalog/field_texts.hpp"
#include "driver/cli/name_glob.hpp"
#include "failure/error_messages.hpp"
#include "host/folders.hpp"

namespace {
constexpr std::string_view default_globs[] = {"*.P22", "*.T22", "*.B22"};

struct name_filter {
    const std::vector<std::string>& includes;
    const std::vector<std::string>& excludes;
    // An exclude wins over an include, and it also cuts into the default globs, which count only
    // while no include is given.
    bool taken(std::string_view name) const {
        auto matches = [&](std::string_view glob) { return glob_matches(glob, name); };
        bool in = includes.empty()
                      ? std::any_of(std::begin(default_globs), std::end(default_globs), matches)
                      : std::any_of(includes.begin(), includes.end(), matches);
        return in && std::none_of(excludes.begin(), excludes.end(), matches);
    }
};

// Every file below `folder` that the filter takes, and every folder below it that could not be
// read, as paths under `prefix` (the folder as given, with one separator).
void walk_folder(const std::string& folder, const std::string& prefix, const name_filter& filter,
                 std::vector<listed_file>& found) {
    folder_listing listing = list_folder(folder);
    if (listing.error != 0) {
        // A folder that cannot be read becomes an entry with its error, past the filter, and the
        // walk goes on with its siblings.
        found.push_back({folder, 0, listing.error, true});
        return;
    }
    for (const folder_entry& entry : listing.entries) {
        std::string path = prefix + entry.name;
        // Folders are entered whatever their name: the globs are tried on file names only, so an
        // exclude does not keep the walk out of a folder.
        if (entry.kind == folder_entry_kind::folder)
            walk_folder(path, path + "/", filter, found);
        else if (entry.kind == folder_entry_kind::regular && filter.taken(entry.name))
            found.push_back({path, 0, 0, true});
    }
}

// A name given, or found in a list (`listed`): a file, or with -r a folder's files.
void add_operand(const std::string& operand, bool listed, const file_list_request& request,
                 std::vector<listed_file>& files) {
    // Names kept here skip the globs: a file named outright is listed even when an exclude matches
    // it.
    if (!request.recursive || operand == "-" || !names_folder(operand)) {
        files.push_back({operand, 0, 0, listed && operand != "-"});
        return;
    }
    std::string prefix = ends_in_separator(operand) ? operand : operand + "/";
    std::vector<listed_file> found;
    name_filter filter{request.includes, request.excludes};
    walk_folder(operand, prefix, filter, found);
    // Sorting by whole path hides the order the system lists entries in: d/a.P22 comes before
    // d/a/b.P22, as '.' sorts below '/'.
    std::sort(found.begin(), found.end(),
              [](const listed_file& a, const listed_file& b) { return a.path < b.path; });
    files.insert(files.end(), found.begin(), found.end());
}

// The bytes of a list, or why it could not be read (empty where the host's code has no text).
std::optional<std::string> read_list(host_path_files& files, std::string_view name,
                                     std::string& bytes) {
    std::uint16_t error = 0;
    std::unique_ptr<file_backend> list = files.open(name == "-" ? "" : name, error);
    if (!list && files.last_refusal() == open_refusal::folder) return "it is a folder";
    if (!list) return std::string(error_message(error != 0 ? error : 2));
    char piece[64 * 1024];
    for (;;) {
        std::size_t got = list->read_some(piece, sizeof piece, error);
        if (error != 0) break;
        if (got == 0) break;
        bytes.append(piece, got);
    }
    // Closed even after a failed read, but then the read's error is the one reported.
    std::uint16_t closed = list->close();
    if (error == 0) error = closed;
    if (error == 0) return std::nullopt;
    return std::string(error_message(error));
}

// The names of a list: each ended by LF (a CR before it dropped) or NUL, the last perhaps unended;
// empty names are skipped.
std::vector<std::string> names_of(std::string_view bytes, bool null_ended) {
    std::vector<std::string> names;
    char end = null_ended ? '\0' : '\n';
    // With LF ends, the bytes a CR LF LF b give the names a and b: the CR goes and the empty name
    // between is skipped.
    while (!bytes.empty()) {
        std::size_t at = bytes.find(end);
        std::string_view name = bytes.substr(0, at);
        if (!null_ended && name.ends_with('\r')) name.remove_suffix(1);
        if (!name.empty()) names.emplace_back(name);
        // npos + 1 wraps to 0, so going on after an unended last name would read it again for
        // ever.
        if (at == std::string_view::npos) break;
        bytes.remove_prefix(at + 1);
    }
    return names;
}

std::string list_shown(std::string_view name) {
    return name == "-" ? std::string("standard input") : std::string(name);
}
} // namespace

bool in_shard(std::string_view record_path, const shard_choice& shard) {
    std::string utf8 = path_text_of(record_path).utf8;
    std::uint64_t hash = XXH3_64bits(utf8.data(), utf8.size());
    // Shards are numbered from 1 and the count must not be 0: of 4 shards, a hash of 10 leaves 2
    // and falls in shard 3.
    return hash % shard.count == shard.index - 1;
}

file_list make_file_list(const file_list_request& request, host_path_files& files) {
    file_list list;
    bool list_on_input =
        std::find(request.lists.begin(), request.lists.end(), "-") != request.lists.end();
    std::vector<std::string> names = request.operands;
    std::size_t operands = names.size();
    if (list_on_input && std::find(names.begin(), names.end(), "-") != names.end()) {
        list.usage_error = "'-' names standard input, which --files-from=- reads the list from";
        return list;
    }
    for (const std::string& name : request.lists) {
        std::string bytes;
        // An empty reason still means failure; the message then ends without one.
        if (std::optional<std::string> why = read_list(files, name, bytes)) {
            list.list_error =
                list_shown(name) + ": the list cannot be read" + (why->empty() ? "" : ": " + *why);
            return list;
        }
        for (std::string& listed : names_of(bytes, request.null_ended)) {
            if (list_on_input && listed == "-") {
                list.usage_error = "a list read from standard input names '-'";
                return list;
            }
            names.push_back(std::move(listed));
        }
    }
    list.from_lists_only = request.operands.empty() && !request.lists.empty();
    std::vector<listed_file> all;
    for (std::size_t i = 0; i < names.size(); ++i)
        add_operand(names[i], i >= operands, request, all);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A folder that could not be read is sharded by its path like a file.
        all[i].index = i;
        if (!request.shard || in_shard(all[i].path, *request.shard))
            list.files.push_back(std::move(all[i]));
    }
    return list;
}
