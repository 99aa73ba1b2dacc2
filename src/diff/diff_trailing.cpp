/*
 * Reduces each side of a comparison, walked or saved, to the same set of facts, then lists the
 * facts that both sides know and that disagree. A fact missing on either side drops out of the
 * comparison instead of counting as a change. The values are put in packed form as they are
 * listed, so a result holds no reference to the sides it came from.
 */
#include "diff/diff_trailing.hpp"

#include <algorithm>

#include "catalog/field_texts.hpp"
#include "diff/packed_values.hpp"

file_facts file_facts_of(const catalog_file& walked) {
    file_facts facts;
    if (walked.bytes) facts.bytes = field_value::integer(*walked.bytes);
    if (walked.digest_known) facts.digest = field_value::string(digest_text(walked.digest));
    // Returning here leaves both trailing fields empty, which compare_files takes as not known.
    if (!walked.trailing.known) return facts;
    facts.trailing_bytes = walked.trailing.bytes;
    std::array<unsigned char, 16> digest;
    std::copy(std::begin(walked.trailing.digest), std::end(walked.trailing.digest), digest.begin());
    facts.trailing_digest = digest;
    return facts;
}

file_facts file_facts_of(const saved_file_facts& saved) {
    file_facts facts;
    facts.bytes = saved.bytes;
    facts.digest = saved.digest;
    facts.trailing_bytes = saved.trailing_bytes;
    return facts;
}

file_changes compare_files(const file_facts& old_side, const file_facts& new_side,
                           bool whole_files) {
    file_changes changes;
    if (whole_files)
        for (auto [name, member] :
             {std::pair{"bytes", &file_facts::bytes}, std::pair{"digest", &file_facts::digest}}) {
            const field_value &a = old_side.*member, &b = new_side.*member;
            // A size of 10 against 12 gives {bytes, 10, 12}; null against 12 gives nothing.
            if (!a.is_null() && !b.is_null() && a != b)
                changes.whole.push_back({name, packed(a), packed(b)});
        }
    if (old_side.trailing_bytes && new_side.trailing_bytes &&
        *old_side.trailing_bytes != *new_side.trailing_bytes)
        changes.behind.push_back({"trailing_bytes",
                                  packed(field_value::integer(*old_side.trailing_bytes)),
                                  packed(field_value::integer(*new_side.trailing_bytes))});
    // Tested apart from the count: where as many bytes lie behind both marks but their content
    // differs, this is the one entry in `behind`.
    if (old_side.trailing_digest && new_side.trailing_digest &&
        *old_side.trailing_digest != *new_side.trailing_digest) {
        auto text = [](const std::array<unsigned char, 16>& digest) {
            unsigned char bytes[16];
            std::copy(digest.begin(), digest.end(), bytes);
            return packed(field_value::string(digest_text(bytes)));
        };
        changes.behind.push_back(
            {"trailing_digest", text(*old_side.trailing_digest), text(*new_side.trailing_digest)});
    }
    return changes;
}
