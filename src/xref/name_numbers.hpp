#pragma once
#include <cstdint>
#include <vector>

#include "catalog/module_names.hpp"

// Dense numbers for names, given in the order the names are first asked for. The table holds
// only the numbers, at most half full, and the names once beside it in the order of their
// numbers: over a million names both stay small enough for the cache, where a table of the
// names themselves would not.
class name_numbers {
  public:
    explicit name_numbers(std::size_t expected);
    // The name's number: the one it was given, or the next when it is new.
    std::uint32_t number_of(const module_name& name);
    // The names in the order of their numbers.
    const std::vector<module_name>& names() const { return names_; }
    std::vector<module_name> take_names() { return std::move(names_); }

  private:
    static constexpr std::uint32_t empty = 0xFFFFFFFF;
    std::size_t place_of(const module_name& name) const;
    void grow();
    std::vector<std::uint32_t> slots_;
    std::vector<module_name> names_;
    int shift_ = 64;
};

// The place of each name in name order, by number, where the names numbered below `in_order`
// are already in name order and are all different: the others are sorted (only they) and merged
// among them.
std::vector<std::uint32_t> name_ranks(const std::vector<module_name>& names,
                                      std::uint32_t in_order);
