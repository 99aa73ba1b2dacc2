#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "catalog/catalog_walk.hpp"
#include "diff/diff_fields.hpp"

// The bytes behind a file's end mark, as far as one side of a comparison knows them: the walk of
// a file that can be read again knows their count and their digest, a saved catalog their count
// where it carries trailing_bytes, a pipe nothing.
struct trailing_facts {
    std::optional<std::int64_t> bytes;
    std::optional<std::array<unsigned char, 16>> digest;
};

trailing_facts trailing_facts_of(const catalog_trailing& walked);

// What differs behind the end mark, compared only where both sides know it: trailing_bytes (the
// count) and trailing_digest (the bytes themselves), each as its two values. Empty when nothing
// known differs.
std::vector<field_change> compare_trailing(const trailing_facts& old_side,
                                           const trailing_facts& new_side);
