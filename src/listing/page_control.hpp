#pragma once
#include "listing/listing_state.hpp"

inline constexpr unsigned page_length = 60;

// The top of a page: a form feed on every page but the first, the column heading of the mode, an
// empty line.
void page_heading(listing_context& ctx);
// Counts one line before it is written; every 60 counted lines a new page starts with its heading.
inline void count_line(listing_context& ctx) {
    ++ctx.state.line_count;
    if (ctx.state.line_count % page_length == 1) page_heading(ctx);
}
// Counts a DETAIL line, which has no page heading of its own; true when the count has just reached
// the first line of a page, where a dump line end breaks the page.
inline bool count_detail_line(listing_context& ctx) {
    ++ctx.state.line_count;
    return ctx.state.line_count % page_length == 1;
}
// How many lines can be counted from `line_count` on up to the count that opens a page, that one
// included. The count is 16 bits wide and wraps, and the rule goes on from the wrapped value.
inline unsigned lines_to_page_break(std::uint16_t line_count) {
    unsigned lines = (page_length - line_count % page_length) % page_length + 1;
    if (line_count + lines > 0xFFFF) lines = 0x10001 - line_count;
    return lines;
}
