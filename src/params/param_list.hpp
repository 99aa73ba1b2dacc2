#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/limits.hpp"

// One stored parameter, taken from the fixed node store. Appending a node sets all of it.
struct param_node {
    int next; // index of the following node; -1 for the last
    std::uint8_t length;
    char text[max_text];
    std::string_view view() const { return {text, length}; }
};

// The stored file parameters in the order they were met. Nodes come from a store of 4096 bytes,
// room for 48 of them; appending costs one step, and get_param walks on from its cursor, so a run
// of increasing numbers costs one step each. Only the nodes before `used` are ever read, so the
// store is not cleared when a list is made: the list lives on the stack for the whole run, and
// clearing it would write 4 KiB of it that a run with a few parameters never uses.
struct param_list {
    static constexpr int node_room = 48;
    param_list() {} // provided, so that even `param_list{}` leaves the store as it is
    std::array<param_node, node_room> store;
    int used = 0;
    int first = -1;
    int last = -1; // where the next append links in: the first field while the list is empty
    std::uint16_t count = 0;
    std::uint16_t cursor_number = 0; // 0: nothing handed out yet
    int cursor_node = -1;
};

// Empties the list, as a new one is.
void clear_params(param_list& list);
// Stores a copy of `text` (cut at 79) behind the last node; no room left is the heap-overflow
// fault.
void append_param(param_list& list, std::string_view text);
// The text of the n-th stored parameter (from 1), or the empty text when there are fewer.
std::string_view get_param(param_list& list, std::uint16_t n);
