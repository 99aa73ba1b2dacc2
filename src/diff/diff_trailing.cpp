/*
 * Turns what a walk learned about the bytes behind the end mark into optional facts, and lists
 * those that two sides both know and that differ.
 */
#include "diff/diff_trailing.hpp"

#include <algorithm>

#include "catalog/field_texts.hpp"

trailing_facts trailing_facts_of(const catalog_trailing& walked) {
    trailing_facts facts;
    // Both optionals stay empty, so compare_trailing() skips them instead of reporting a count of
    // zero.
    if (!walked.known) return facts;
    facts.bytes = walked.bytes;
    std::array<unsigned char, 16> digest;
    std::copy(std::begin(walked.digest), std::end(walked.digest), digest.begin());
    facts.digest = digest;
    return facts;
}

std::vector<field_change> compare_trailing(const trailing_facts& old_side,
                                           const trailing_facts& new_side) {
    std::vector<field_change> changes;
    if (old_side.bytes && new_side.bytes && *old_side.bytes != *new_side.bytes)
        changes.push_back({"trailing_bytes", field_value::integer(*old_side.bytes),
                           field_value::integer(*new_side.bytes)});
    // Checked apart from the count: 16 bytes replaced by 16 others leave the count alone and show
    // up only here.
    if (old_side.digest && new_side.digest && *old_side.digest != *new_side.digest) {
        auto text = [](const std::array<unsigned char, 16>& digest) {
            unsigned char bytes[16];
            std::copy(digest.begin(), digest.end(), bytes);
            return field_value::string(digest_text(bytes));
        };
        changes.push_back({"trailing_digest", text(*old_side.digest), text(*new_side.digest)});
    }
    return changes;
}
