#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalog/field_value.hpp"
#include "diff/block_arena.hpp"
#include "diff/diff_modules.hpp"

// The modules of a saved catalog, as its document gave them: each one's name, entry start and
// the values of the module members it carries, each packed as packed_values.hpp packs a value,
// so a side of a million modules holds about what its document's bytes do.
struct saved_module {
    std::int64_t entry_start = 0;
    bool sum = false; // a SUM entry, which has no name
    std::string name; // the name's bytes, at most 12
    // The members the module carries: each one's place among the catalog's module members, the
    // length of its packed value and the value, in the order the document gave them.
    std::vector<unsigned char> members;
    std::size_t count = 0;
};

// A module's packed members by their place among the catalog's module members; empty where
// it has none.
inline constexpr std::size_t max_module_members = 64;
using packed_members = std::array<std::span<const unsigned char>, max_module_members>;

// The file's own members that the comparison looks at, as the document gives them.
struct saved_file_facts {
    field_value bytes, digest;
    std::optional<std::int64_t> trailing_bytes; // where given as a number
};

class saved_modules final : public diff_modules {
  public:
    void add(const saved_module& m);
    std::size_t size() const override { return records_.size(); }
    module_descriptor descriptor(std::size_t index) const override;
    std::int64_t entry_start(std::size_t index) const override;
    // The module's packed members by their place.
    void members(std::size_t index, packed_members& into) const;
    // The bytes the records take, all of them together.
    std::size_t packed_bytes() const { return arena_.handed_out(); }
    // The catalog's version.
    int version = 0;
    saved_file_facts file;

  private:
    block_arena arena_;
    std::deque<const unsigned char*> records_;
    std::vector<unsigned char> scratch_;
};
