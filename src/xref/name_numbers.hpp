#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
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
    // Asks for what number_of() will read for a name, in two steps some way apart: the table's
    // place of the name first, then the name that place holds. Each lookup otherwise waits for
    // memory twice, and the next lookups cannot go ahead while a mispredicted branch of the
    // probe waits on them.
    void prefetch_place(const module_name& name) const {
        __builtin_prefetch(slots_.data() + place_of(name));
    }
    void prefetch_held(const module_name& name) const {
        std::uint32_t number = slots_[place_of(name)];
        if (number != empty) __builtin_prefetch(names_.data() + number);
    }
    std::vector<module_name> take_names() { return std::move(names_); }

    // The numbers of `count` names, name_at(i) the i-th, each given to take(i, number) in turn:
    // the names ahead are asked for as they come near.
    template <class name_getter, class number_taker>
    void number_each(std::size_t count, name_getter name_at, number_taker take) {
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 2 * ahead < count) prefetch_place(name_at(i + 2 * ahead));
            if (i + ahead < count) prefetch_held(name_at(i + ahead));
            take(i, number_of(name_at(i)));
        }
    }

  private:
    static constexpr std::size_t ahead = 16;
    static constexpr std::uint32_t empty = 0xFFFFFFFF;
    // Where a name's probe starts: both halves of its bytes mixed, the top bits taken.
    std::size_t place_of(const module_name& name) const {
        std::uint64_t first, second;
        std::memcpy(&first, name.bytes, sizeof first);
        std::memcpy(&second, name.bytes + 8, sizeof second);
        std::uint64_t mixed =
            (first ^ std::rotl(second * 0x9E3779B97F4A7C15ull, 29)) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<std::size_t>(mixed >> shift_);
    }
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
