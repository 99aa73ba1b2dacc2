#include "host/dos_names.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "host/ascii_case.hpp"

namespace {

bool has_drive(std::string_view name) {
    if (name.size() < 2 || name[1] != ':') return false;
    char c = name[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view without_drive(std::string_view name) {
    if (has_drive(name)) name.remove_prefix(2);
    return name;
}

// Gives `take` each part of a name without its drive, first to last, at most max_parts of them;
// false when the name has more.
template <typename part_taker> bool each_part(std::string_view name, part_taker take) {
    int count = 0;
    while (!name.empty()) {
        std::size_t cut = name.find('\\');
        std::string_view part = name.substr(0, cut);
        if (!part.empty()) {
            if (count == dos_path_parts::max_parts) return false;
            ++count;
            take(part);
        }
        if (cut == std::string_view::npos) break;
        name.remove_prefix(cut + 1);
    }
    return true;
}

// The full path is built in place, one part at a time, so that a ".." can take back the part
// before it; a path holds at most max_depth parts, and those past it are dropped.
class folded_path {
  public:
    static constexpr int max_depth = 128;

    explicit folded_path(bool rooted) : rooted_(rooted) {}

    void push(std::string_view part) {
        if (part.empty() || part == ".") return;
        if (part == "..") {
            if (depth_ > 0 && last_part() != "..") {
                text_.resize(starts_[--depth_]);
                return;
            }
            if (rooted_) return;
        }
        if (depth_ == max_depth) return;
        starts_[depth_++] = static_cast<std::uint32_t>(text_.size());
        if (separated(depth_ - 1)) text_ += '/';
        text_ += part;
    }
    std::string take() { return std::move(text_); }

  private:
    // Each part but the first of a relative path comes behind a slash.
    bool separated(int index) const { return rooted_ || index > 0; }
    std::string_view last_part() const {
        std::size_t from = starts_[depth_ - 1] + (separated(depth_ - 1) ? 1 : 0);
        return std::string_view(text_).substr(from);
    }

    bool rooted_;
    std::string text_;
    int depth_ = 0;
    std::uint32_t starts_[max_depth]; // where each part begins in text_, its slash included
};
} // namespace

dos_path_parts split_dos_name(std::string_view dos_name) {
    dos_path_parts result;
    dos_name = without_drive(dos_name);
    result.absolute = !dos_name.empty() && dos_name.front() == '\\';
    // One allocation: a name has at most one part more than it has backslashes.
    auto separators = std::count(dos_name.begin(), dos_name.end(), '\\');
    result.parts.reserve(static_cast<std::size_t>(
        std::min<std::ptrdiff_t>(separators + 1, dos_path_parts::max_parts)));
    result.too_deep =
        !each_part(dos_name, [&](std::string_view part) { result.parts.emplace_back(part); });
    return result;
}

void fold_dots(dos_path_parts& name) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < name.parts.size(); ++i) {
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
    name.parts.resize(kept);
}

std::string dos_full_path(std::string_view dos_name, std::string_view current_dir) {
    std::string_view name = without_drive(dos_name);
    bool absolute = !name.empty() && name.front() == '\\';
    // A relative name under a current directory that has no name stays relative: a ".." that
    // climbs above its start is kept, for nothing is known to fold it into.
    bool rooted = absolute || !current_dir.empty();
    // The parts of the current directory come first for a relative name.
    folded_path folded(rooted);
    if (!absolute) {
        std::string_view dir = current_dir;
        while (!dir.empty()) {
            std::size_t cut = dir.find('/');
            folded.push(dir.substr(0, cut));
            if (cut == std::string_view::npos) break;
            dir.remove_prefix(cut + 1);
        }
    }
    each_part(name, [&](std::string_view part) { folded.push(part); });
    std::string path = folded.take();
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
