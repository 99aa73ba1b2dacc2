#pragma once
#include "listing/listing_state.hpp"

// The DETAIL heading and the line of the descriptor's fields; counts one line of the two.
void print_detail_line(listing_context& ctx, const module_descriptor& d, std::uint16_t module_nr);
// Reads the whole code area from the current position and dumps it 16 bytes a line.
void dump_code(listing_context& ctx, const module_descriptor& d);
