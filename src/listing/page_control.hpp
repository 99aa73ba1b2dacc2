#pragma once
#include "listing/listing_state.hpp"

inline constexpr unsigned page_length = 60;

// Counts one line before it is written; every 60 counted lines a new page starts with its heading.
void count_line(listing_context& ctx);
// The top of a page: a form feed on every page but the first, the column heading of the mode, an
// empty line.
void page_heading(listing_context& ctx);
// Counts a DETAIL line, which has no page heading of its own; true when the count has just reached
// the first line of a page, where a dump line end breaks the page.
inline bool count_detail_line(listing_context& ctx) {
    ++ctx.state.line_count;
    return ctx.state.line_count % page_length == 1;
}
