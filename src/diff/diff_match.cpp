#include "diff/diff_match.hpp"

#include <algorithm>
#include <numeric>

#include "catalog/module_names.hpp"
#include "library/module_kind.hpp"

namespace {
// A module's key: SUM entries before every name, then the name, then its order among namesakes.
struct module_key {
    bool named = false;
    module_name name;
    std::uint32_t occurrence = 0;
    std::uint32_t index = 0;
};

int compare_keys(const module_key& a, const module_key& b) {
    if (a.named != b.named) return a.named ? 1 : -1;
    if (int by_name = compare_names(a.name, b.name); by_name != 0) return by_name;
    return a.occurrence == b.occurrence ? 0 : a.occurrence < b.occurrence ? -1 : 1;
}

std::vector<module_key> keys_of(const std::deque<catalog_module>& modules) {
    std::vector<module_key> keys(modules.size());
    for (std::uint32_t i = 0; i < modules.size(); ++i) {
        const module_descriptor& d = modules[i].entry.d;
        keys[i].named = d.work != work_sum;
        if (keys[i].named) keys[i].name = name_of(d.name);
        keys[i].index = i;
    }
    // Sorted by name, then file order; the position in a run of one name is the occurrence.
    std::sort(keys.begin(), keys.end(), [](const module_key& a, const module_key& b) {
        if (int order = compare_keys(a, b); order != 0) return order < 0;
        return a.index < b.index;
    });
    for (std::size_t i = 1; i < keys.size(); ++i) {
        module_key probe = keys[i];
        probe.occurrence = keys[i - 1].occurrence;
        if (compare_keys(keys[i - 1], probe) == 0) keys[i].occurrence = keys[i - 1].occurrence + 1;
    }
    return keys;
}
} // namespace

module_matching match_modules(const std::deque<catalog_module>& old_modules,
                              const std::deque<catalog_module>& new_modules) {
    std::vector<module_key> old_keys = keys_of(old_modules), new_keys = keys_of(new_modules);
    module_matching result;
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
    std::sort(result.added.begin(), result.added.end());
    std::sort(result.removed.begin(), result.removed.end());
    std::sort(result.matched.begin(), result.matched.end(),
              [](const module_pair& a, const module_pair& b) { return a.new_index < b.new_index; });
    return result;
}
