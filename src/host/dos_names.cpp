#include "host/dos_names.hpp"

#include "host/ascii_case.hpp"

namespace {

bool has_drive(std::string_view name) {
    if (name.size() < 2 || name[1] != ':') return false;
    char c = name[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

dos_path_parts split_dos_name(std::string_view dos_name) {
    dos_path_parts result;
    if (has_drive(dos_name)) dos_name.remove_prefix(2);
    result.absolute = !dos_name.empty() && dos_name.front() == '\\';
    while (!dos_name.empty()) {
        std::size_t cut = dos_name.find('\\');
        std::string_view part = dos_name.substr(0, cut);
        if (!part.empty()) {
            if (result.count == 64) {
                result.too_deep = true;
                break;
            }
            result.parts[result.count++] = std::string(part);
        }
        if (cut == std::string_view::npos) break;
        dos_name.remove_prefix(cut + 1);
    }
    return result;
}

void fold_dots(dos_path_parts& name) {
    int kept = 0;
    for (int i = 0; i < name.count; ++i) {
        if (name.parts[i] == ".") continue;
        if (name.parts[i] == "..") {
            if (kept > 0 && name.parts[kept - 1] != "..") {
                --kept;
                continue;
            }
            if (name.absolute) continue;
        }
        if (kept != i) name.parts[kept] = std::move(name.parts[i]);
        ++kept;
    }
    name.count = kept;
}

std::string dos_full_path(std::string_view dos_name, std::string_view current_dir) {
    dos_path_parts name = split_dos_name(dos_name);
    // A relative name under a current directory that has no name stays relative: a ".." that
    // climbs above its start is kept, for nothing is known to fold it into.
    bool rooted = name.absolute || !current_dir.empty();
    // The folded list of parts, starting with those of the current directory for a relative name.
    std::string folded[128];
    int depth = 0;
    auto push = [&](std::string_view part) {
        if (part.empty() || part == ".") return;
        if (part == "..") {
            if (depth > 0 && folded[depth - 1] != "..") {
                --depth;
                return;
            }
            if (rooted) return;
        }
        if (depth < 128) folded[depth++] = std::string(part);
    };
    if (!name.absolute) {
        std::string_view dir = current_dir;
        while (!dir.empty()) {
            std::size_t cut = dir.find('/');
            push(dir.substr(0, cut));
            if (cut == std::string_view::npos) break;
            dir.remove_prefix(cut + 1);
        }
    }
    for (int i = 0; i < name.count; ++i)
        push(name.parts[i]);
    std::string path;
    for (int i = 0; i < depth; ++i) {
        if (rooted || i > 0) path += '/';
        path += folded[i];
    }
    if (!rooted) {
        if (!path.empty() && dos_name.back() == '\\') path += '/';
    } else if (path.empty() || dos_name.empty() || dos_name.back() == '\\' ||
               dos_name.back() == ':') {
        path += '/';
    }
    for (char& c : path)
        c = upper_ascii(c);
    return path;
}
