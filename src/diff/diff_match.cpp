#include "diff/diff_match.hpp"

#include <algorithm>
#include <array>

#include "catalog/module_names.hpp"
#include "library/module_kind.hpp"

namespace {
// A named module's key: its name as four words that order as its bytes do, then its index. Kept
// small, since both sides' keys are held at once beside every record of the two files.
struct module_key {
    std::array<std::uint32_t, 4> name{};
    std::uint32_t index = 0;
};

std::array<std::uint32_t, 4> name_words(const module_descriptor& d) {
    module_name name = name_of(d.name);
    std::uint64_t high = name.high(), low = name.low();
    return {static_cast<std::uint32_t>(high >> 32), static_cast<std::uint32_t>(high),
            static_cast<std::uint32_t>(low >> 32), static_cast<std::uint32_t>(low)};
}

// The keys of the named modules, sorted by name, then file order; the count of SUM entries.
std::vector<module_key> keys_of(const diff_modules& modules, std::size_t& sums) {
    std::vector<module_key> keys;
    // Room for every module, of which the pages that SUM entries would have taken are never
    // touched: the keys grow without a second copy.
    keys.reserve(modules.size());
    sums = 0;
    for (std::uint32_t i = 0; i < modules.size(); ++i) {
        module_descriptor d = modules.descriptor(i);
        if (is_sum(d.work))
            ++sums;
        else
            keys.push_back({name_words(d), i});
    }
    std::sort(keys.begin(), keys.end(), [](const module_key& a, const module_key& b) {
        return a.name != b.name ? a.name < b.name : a.index < b.index;
    });
    return keys;
}

bool sum_at(const diff_modules& modules, std::size_t index) {
    return is_sum(modules.descriptor(index).work);
}
} // namespace

module_matching match_modules(const diff_modules& old_modules, const diff_modules& new_modules) {
    module_matching result;
    std::size_t old_sums = 0, new_sums = 0;
    {
        std::vector<module_key> old_keys = keys_of(old_modules, old_sums),
                                new_keys = keys_of(new_modules, new_sums);
        result.matched.reserve(std::min(old_keys.size(), new_keys.size()) +
                               std::min(old_sums, new_sums));
        // Runs of one name in both, in file order: the n-th of the one with the n-th of the other.
        std::size_t o = 0, n = 0;
        while (o < old_keys.size() || n < new_keys.size()) {
            bool take_old = n == new_keys.size() ||
                            (o < old_keys.size() && old_keys[o].name < new_keys[n].name);
            bool take_new = o == old_keys.size() ||
                            (n < new_keys.size() && new_keys[n].name < old_keys[o].name);
            if (take_old)
                result.removed.push_back(old_keys[o++].index);
            else if (take_new)
                result.added.push_back(new_keys[n++].index);
            else
                result.matched.push_back({old_keys[o++].index, new_keys[n++].index});
        }
    }
    // The n-th SUM entry of the one with the n-th of the other, found by walking both sides
    // again rather than by keeping a list of either.
    std::size_t o = 0, n = 0;
    for (std::size_t pairs = std::min(old_sums, new_sums); pairs > 0; --pairs, ++o, ++n) {
        while (!sum_at(old_modules, o))
            ++o;
        while (!sum_at(new_modules, n))
            ++n;
        result.matched.push_back({static_cast<std::uint32_t>(o), static_cast<std::uint32_t>(n)});
    }
    for (; old_sums > new_sums; ++o)
        if (sum_at(old_modules, o)) {
            result.removed.push_back(static_cast<std::uint32_t>(o));
            --old_sums;
        }
    for (; new_sums > old_sums; ++n)
        if (sum_at(new_modules, n)) {
            result.added.push_back(static_cast<std::uint32_t>(n));
            --new_sums;
        }
    std::sort(result.added.begin(), result.added.end());
    std::sort(result.removed.begin(), result.removed.end());
    std::sort(result.matched.begin(), result.matched.end(),
              [](const module_pair& a, const module_pair& b) { return a.new_index < b.new_index; });
    return result;
}
