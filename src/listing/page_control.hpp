#pragma once
#include "listing/listing_state.hpp"

// Counts one line before it is written; every 60 counted lines a new page starts with its heading.
void count_line(listing_context& ctx);
// The top of a page: a form feed on every page but the first, the column heading of the mode, an
// empty line.
void page_heading(listing_context& ctx);

inline constexpr unsigned page_length = 60;
