/*
 * Matches a name against a glob without recursion: glob_matches walks both in step and, on a
 * mismatch, goes back to the last '*' and lets it take one byte more. match_set decides a bracket
 * set for a single byte. Letters are compared in lower case on both sides.
 */
#include "driver/cli/name_glob.hpp"

#include "host/ascii_case.hpp"

namespace {
bool same_letter(char a, char b) {
    return lower_ascii(a) == lower_ascii(b);
}

// A set "[...]" at the start of `glob` against `c`: whether it matches, and how long the set is
// (0: no closing bracket, so '[' is taken as itself).
struct set_match {
    bool matches = false;
    std::size_t length = 0;
};
set_match match_set(std::string_view glob, char c) {
    std::size_t at = 1;
    bool negated = at < glob.size() && (glob[at] == '!' || glob[at] == '^');
    if (negated) ++at;
    bool found = false;
    bool first = true;
    char lower_c = lower_ascii(c);
    // `first` makes a ']' right behind the opening or the negation a member of the set: "[]a]"
    // matches ']' or 'a'.
    while (at < glob.size() && (first || glob[at] != ']')) {
        first = false;
        char low = lower_ascii(glob[at]);
        // A '-' just before the closing bracket is no range: "[a-]" matches 'a' or '-'.
        if (at + 2 < glob.size() && glob[at + 1] == '-' && glob[at + 2] != ']') {
            char high = lower_ascii(glob[at + 2]);
            if (low <= lower_c && lower_c <= high) found = true;
            at += 3;
        } else {
            if (low == lower_c) found = true;
            ++at;
        }
    }
    if (at >= glob.size()) return {};
    return {found != negated, at + 1};
}
} // namespace

bool glob_matches(std::string_view glob, std::string_view name) {
    // The classic walk with one point to come back to: the last '*' and where it began to match.
    std::size_t g = 0, n = 0;
    std::size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (g < glob.size() && glob[g] == '*') {
            // The star takes nothing at first. For "*.P22" and "A.B.P22" it grows byte by byte
            // until it holds "A.B" and the rest fits.
            star = ++g;
            star_name = n;
            continue;
        }
        if (g < glob.size()) {
            bool step = false;
            std::size_t length = 1;
            if (glob[g] == '?') {
                step = true;
            } else if (glob[g] == '[') {
                set_match set = match_set(glob.substr(g), name[n]);
                step = set.length != 0 ? set.matches : name[n] == '[';
                length = set.length != 0 ? set.length : 1;
            } else if (glob[g] == '\\' && g + 1 < glob.size()) {
                step = same_letter(glob[g + 1], name[n]);
                length = 2;
            } else {
                step = same_letter(glob[g], name[n]);
            }
            if (step) {
                g += length;
                ++n;
                continue;
            }
        }
        if (star == std::string_view::npos) return false;
        g = star;
        n = ++star_name;
    }
    // Stars left over match an empty rest; anything else left in the glob is a mismatch.
    while (g < glob.size() && glob[g] == '*')
        ++g;
    return g == glob.size();
}
