#pragma once
#include "diff/block_arena.hpp"
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalog/field_value.hpp"
#include "diff/diff_modules.hpp"

// The modules of a saved catalog, as its document gave them: each one's name, entry start and
// the values of the module fields it carries, packed into a byte record (a tag byte a value,
// numbers as variable-length integers, record member names as numbers into a table of the
// names seen), so a side of a million modules holds about what its library's walk would.
struct saved_module {
    std::int64_t entry_start = 0;
    bool sum = false; // a SUM entry, which has no name
    std::string name; // the name's bytes, at most 12
    // The fields the module carries: each one's place among the catalog's module members, in
    // the order the document gave them, and its value.
    std::vector<std::pair<std::uint8_t, field_value>> fields;
};

class saved_modules final : public diff_modules {
  public:
    static constexpr std::size_t max_fields = 64;

    void add(const saved_module& m);
    std::size_t size() const override { return records_.size(); }
    module_descriptor descriptor(std::size_t index) const override;
    std::int64_t entry_start(std::size_t index) const override;
    // The module's values by their place among the module members; null where it has none.
    void values(std::size_t index, std::vector<field_value>& into) const;
    // The member places every module carries, as bits (all of them while there is no module).
    std::uint64_t fields_carried() const { return carried_; }
    // A record member's name kept for as long as the side lives.
    std::string_view keep_name(std::string_view name);
    // The bytes a record takes, all records together.
    std::size_t packed_bytes() const { return arena_.handed_out(); }
    // The file's trailing_bytes, where the document gives it as a number.
    std::optional<std::int64_t> trailing_bytes() const { return trailing_bytes_; }
    void set_trailing_bytes(std::int64_t count) { trailing_bytes_ = count; }

  private:
    unsigned char* room(std::size_t length);
    void put_value(const field_value& v);

    block_arena arena_;
    struct record_place {
        const unsigned char* at;
        std::uint32_t length;
    };
    std::deque<record_place> records_;
    std::vector<unsigned char> scratch_;
    std::deque<std::string> names_;
    std::unordered_map<std::string_view, std::uint32_t> name_numbers_;
    std::uint64_t carried_ = ~std::uint64_t{0};
    std::optional<std::int64_t> trailing_bytes_;
};
