#pragma once
#include <cstdint>
#include <vector>

#include "diff/diff_modules.hpp"

// Which modules of an old and a new version of a file are the same module: those of one name, the
// n-th of that name in the one with the n-th in the other; SUM entries, which have no name, the
// n-th SUM entry with the n-th.
struct module_pair {
    std::uint32_t old_index = 0, new_index = 0;
};
struct module_matching {
    std::vector<std::uint32_t> added;   // indices into the new modules, in file order
    std::vector<std::uint32_t> removed; // indices into the old modules, in file order
    std::vector<module_pair> matched;   // in the new file's order
};
module_matching match_modules(const diff_modules& old_modules, const diff_modules& new_modules);
