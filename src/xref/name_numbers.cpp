/*
 * Numbers names through an open-addressing table whose slots index a separate name list, then
 * ranks those numbers by name order. Lookups probe linearly from the hashed place, and growth
 * rebuilds only the slots, so numbers already given stay valid.
 */
#include "xref/name_numbers.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

name_numbers::name_numbers(std::size_t expected) {
    std::size_t size = std::bit_ceil(std::max<std::size_t>(16, 2 * expected));
    slots_.assign(size, empty);
    // The hash keeps as many top bits as the table size needs: 1000 expected names give 2048 slots
    // and a shift of 53.
    shift_ = 64 - std::countr_zero(size);
    names_.reserve(expected);
}

std::uint32_t name_numbers::number_of(const module_name& name) {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t at = place_of(name);; at = (at + 1) & mask) {
        std::uint32_t number = slots_[at];
        if (number == empty) {
            number = static_cast<std::uint32_t>(names_.size());
            slots_[at] = number;
            names_.push_back(name);
            // Keeping half the slots free guarantees that a probe meets an empty one; with 16
            // slots the ninth name doubles the table.
            if (2 * names_.size() > slots_.size()) grow();
            return number;
        }
        if (same_name(names_[number], name)) return number;
    }
}

void name_numbers::grow() {
    slots_.assign(2 * slots_.size(), empty);
    // Must precede the place_of calls below, which need one more bit for the doubled table.
    --shift_;
    std::size_t mask = slots_.size() - 1;
    for (std::uint32_t number = 0; number < names_.size(); ++number) {
        std::size_t at = place_of(names_[number]);
        // The held names all differ, so finding a free slot needs no comparison.
        while (slots_[at] != empty)
            at = (at + 1) & mask;
        slots_[at] = number;
    }
}

std::vector<std::uint32_t> name_ranks(const std::vector<module_name>& names,
                                      std::uint32_t in_order) {
    auto count = static_cast<std::uint32_t>(names.size());
    std::vector<std::uint32_t> rest(count - in_order);
    std::iota(rest.begin(), rest.end(), in_order);
    std::sort(rest.begin(), rest.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compare_names(names[a], names[b]) < 0;
    });
    std::vector<std::uint32_t> rank(count);
    std::uint32_t next = 0;
    // For B, D, A, C with `in_order` 2, the merge visits A, B, C, D and yields ranks 1, 3, 0, 2.
    for (std::uint32_t n = 0, r = 0; n < in_order || r < rest.size();) {
        bool take_ordered =
            r == rest.size() || (n < in_order && compare_names(names[n], names[rest[r]]) < 0);
        rank[take_ordered ? n++ : rest[r++]] = next++;
    }
    return rank;
}
