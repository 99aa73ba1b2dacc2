/*
 * Numbers lists in order of first arrival; once the table is full, lists already known still get
 * their number.
 */
#include "diff/warning_lists.hpp"

std::uint32_t warning_lists::number_of(std::string_view packed) {
    if (auto found = numbers_.find(packed); found != numbers_.end()) return found->second;
    if (lists_.size() >= most_lists) return none;
    auto number = static_cast<std::uint32_t>(lists_.size());
    // The key views the stored copy, not the caller's bytes.
    numbers_.emplace(lists_.emplace_back(packed), number);
    return number;
}
