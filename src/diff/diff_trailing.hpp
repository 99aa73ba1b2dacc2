#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "catalog/catalog_writer.hpp"
#include "diff/diff_fields.hpp"
#include "diff/saved_modules.hpp"

// What one side of a comparison knows of its file beyond its modules: the file's size and
// digest, and the bytes behind its end mark. The walk of a file that can be read again knows them
// all, a saved catalog the file's size and digest and the count behind the mark where it carries
// them (not those bytes' digest), a pipe the size alone at most.
struct file_facts {
    field_value bytes, digest; // null where not known
    std::optional<std::int64_t> trailing_bytes;
    std::optional<std::array<unsigned char, 16>> trailing_digest;
};

file_facts file_facts_of(const catalog_file& walked);
file_facts file_facts_of(const saved_file_facts& saved);

// What differs in the files themselves, each field as its two values, compared only where both
// sides know it: the whole file (bytes, digest) and what lies behind the end mark
// (trailing_bytes, the count, and trailing_digest, the bytes themselves).
struct file_changes {
    std::vector<field_change> whole, behind;
    bool empty() const { return whole.empty() && behind.empty(); }
};

// The whole files are compared only where `whole_files` is set, as it is where a side is a saved
// catalog: two walks compare every byte already, entry by entry and behind the mark, but for the
// mark's own word, which is left out on purpose; a saved catalog has no digest of the bytes
// behind the mark, and its file's digest is what says that any of them changed.
file_changes compare_files(const file_facts& old_side, const file_facts& new_side,
                           bool whole_files);
