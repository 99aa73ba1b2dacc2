#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

// The lists of warnings the modules of a comparison carry, each kept once. The modules of a file
// mostly repeat a few lists ("object time 26:32 is not a time of day"), and a packed record then
// holds the number of its list instead of the text. Both sides of a comparison share one table,
// so that equal lists get equal numbers and equal modules still pack to equal bytes. Past
// `most_lists` lists a record keeps its own, so a file whose every list differs costs at most a
// bounded table more than it would without one.
class warning_lists {
  public:
    static constexpr std::uint32_t none = 0xFFFFFFFF;

    // The number of a list (as a record packs it), or none when the table is full.
    std::uint32_t number_of(std::string_view packed);
    std::string_view packed(std::uint32_t number) const { return lists_[number]; }

  private:
    static constexpr std::size_t most_lists = std::size_t{1} << 16;
    std::deque<std::string> lists_; // never moved, so the keys below may view them
    std::unordered_map<std::string_view, std::uint32_t> numbers_;
};
