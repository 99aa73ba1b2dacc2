/*
 * Chains parameters by index through a fixed array, so storing one allocates nothing. Appending
 * links behind the tail, while lookups resume from a remembered node and restart at the head when
 * a smaller number is asked for.
 */
#include "params/param_list.hpp"

#include "failure/stop.hpp"

namespace {
constexpr std::uint16_t heap_overflow = 203;
}

void clear_params(param_list& list) {
    list.used = 0;
    list.first = -1;
    list.last = -1;
    list.count = 0;
    list.cursor_number = 0;
    list.cursor_node = -1;
}

void append_param(param_list& list, std::string_view text) {
    if (list.used == param_list::node_room) raise_fault(heap_overflow, fault_place::param_node);
    int index = list.used++;
    param_node& node = list.store[index];
    // Cut first: the length then fits both the node's text and its one-byte length field.
    text = text.substr(0, max_text);
    node.next = -1;
    node.length = static_cast<std::uint8_t>(text.size());
    text.copy(node.text, text.size());
    if (list.last < 0)
        list.first = index;
    else
        list.store[list.last].next = index;
    list.last = index;
    ++list.count;
}

std::string_view get_param(param_list& list, std::uint16_t n) {
    if (n < list.cursor_number || list.cursor_number == 0) {
        list.cursor_number = 1;
        list.cursor_node = list.first;
    }
    // With the cursor on 1, asking for 3 takes two steps; asking for 5 of three stops on the third
    // and returns empty.
    while (list.cursor_number < n) {
        if (list.cursor_node < 0 || list.store[list.cursor_node].next < 0) return {};
        ++list.cursor_number;
        list.cursor_node = list.store[list.cursor_node].next;
    }
    if (list.cursor_node < 0) return {};
    return list.store[list.cursor_node].view();
}
