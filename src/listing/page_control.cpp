/*
 * Writes the top of a page when count_line reaches its first line; in detail mode no column titles
 * are written.
 */
#include "listing/page_control.hpp"

void page_heading(listing_context& ctx) {
    console_output& out = ctx.out();
    // The count already includes the coming line: 1 on the first page, 61 on the second.
    if (ctx.state.line_count > page_length) {
        // Without pages only the first page has its heading.
        if (!ctx.pages) return;
        out.line("\f");
    }
    if (ctx.mode == listing_mode::compiler)
        out.line(" nr  kind      name         compiler release   object date      version  bytes");
    else if (ctx.mode != listing_mode::detail)
        out.line(" nr  kind      name          source date       object date      version  bytes");
    out.line_end();
}
