#include "diff/diff_match.hpp"

#include <algorithm>
#include <numeric>

#include "catalog/module_names.hpp"
#include "library/module_kind.hpp"

namespace {
// A named module's key: its name, then its order among namesakes.
struct module_key {
    std::uint64_t high = 0, low = 0; // the name, as module_name orders it
    std::uint32_t occurrence = 0;
    std::uint32_t index = 0;
};

int compare_keys(const module_key& a, const module_key& b) {
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    return a.occurrence == b.occurrence ? 0 : a.occurrence < b.occurrence ? -1 : 1;
}

// The keys of the named modules, sorted; the SUM entries' indices into `sums`, in file order.
std::vector<module_key> keys_of(const diff_modules& modules, std::vector<std::uint32_t>& sums) {
    std::vector<module_key> keys;
    for (std::uint32_t i = 0; i < modules.size(); ++i) {
        module_descriptor d = modules.descriptor(i);
        if (d.work == work_sum) {
            sums.push_back(i);
            continue;
        }
        module_name name = name_of(d.name);
        keys.push_back({name.high(), name.low(), 0, i});
    }
    // Sorted by name, then file order; the position in a run of one name is the occurrence.
    std::sort(keys.begin(), keys.end(), [](const module_key& a, const module_key& b) {
        if (int order = compare_keys(a, b); order != 0) return order < 0;
        return a.index < b.index;
    });
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (keys[i - 1].high == keys[i].high && keys[i - 1].low == keys[i].low)
            keys[i].occurrence = keys[i - 1].occurrence + 1;
    return keys;
}
} // namespace

module_matching match_modules(const diff_modules& old_modules, const diff_modules& new_modules) {
    std::vector<std::uint32_t> old_sums, new_sums;
    module_matching result;
    {
        std::vector<module_key> old_keys = keys_of(old_modules, old_sums),
                                new_keys = keys_of(new_modules, new_sums);
        std::size_t o = 0, n = 0;
        while (o < old_keys.size() || n < new_keys.size()) {
            int order = o == old_keys.size()   ? 1
                        : n == new_keys.size() ? -1
                                               : compare_keys(old_keys[o], new_keys[n]);
            if (order < 0) {
                result.removed.push_back(old_keys[o++].index);
            } else if (order > 0) {
                result.added.push_back(new_keys[n++].index);
            } else {
                result.matched.push_back({old_keys[o++].index, new_keys[n++].index});
            }
        }
    }
    std::size_t both = std::min(old_sums.size(), new_sums.size());
    for (std::size_t i = 0; i < both; ++i)
        result.matched.push_back({old_sums[i], new_sums[i]});
    result.removed.insert(result.removed.end(), old_sums.begin() + both, old_sums.end());
    result.added.insert(result.added.end(), new_sums.begin() + both, new_sums.end());
    std::sort(result.added.begin(), result.added.end());
    std::sort(result.removed.begin(), result.removed.end());
    std::sort(result.matched.begin(), result.matched.end(),
              [](const module_pair& a, const module_pair& b) { return a.new_index < b.new_index; });
    return result;
}
