#include "listing/externals.hpp"

#include <cstring>

#include "failure/key_service.hpp"
#include "listing/page_control.hpp"
#include "listing/shown_name.hpp"
#include "listing/stop_on_failure.hpp"
#include "text/format.hpp"

namespace {
void warn_externals(console_output& out, std::uint16_t count) {
    out.put("*** externals : ");
    out.put(int_text(count));
    out.line_end();
}

// A line of an external's name and use count, laid out straight into the console's buffer.
void write_all_line(listing_context& ctx, const external_record& record) {
    count_line(ctx);
    console_output& out = ctx.out();
    constexpr std::size_t most = 96;
    out.put_laid_out(most, [&](char* at) {
        std::memset(at, ' ', 15);
        at += 15;
        at = put_shown_name(at, record.ext_name, out.file_text_filter());
        at = put_text(at, "  external called ");
        at = put_decimal_right(at, record.ext_uses, 3);
        return out.put_line_end(put_text(at, " time(s)"));
    });
}

void warn_uses(listing_context& ctx, const external_record& record) {
    console_output& out = ctx.out();
    out.put(" no of params , no uf uses ");
    out.put(int_text(record.ext_nparams));
    out.put("  ");
    out.put(int_text(record.ext_uses));
    out.line_end();
    wait_for_key(ctx.host);
}

void pause_on_tail(listing_context& ctx, std::uint16_t tail_count) {
    console_output& out = ctx.out();
    out.put(" no of externals  ");
    out.put(int_text(tail_count));
    out.line_end();
    wait_for_key(ctx.host);
    out.line_end();
}
} // namespace

// The section through the reader's steps, each line and warning written between the steps the
// report puts it between, so that a file cut short, or an output that failed (whose failure the
// next read of the library finds), ends the listing where the report has it end.
void walk_externals(listing_context& ctx, const module_descriptor& d) {
    library_cursor& cursor = ctx.cursor;
    // A walk that shows no external passes over a section with nothing to warn of in one step.
    if (ctx.mode != listing_mode::all && !ctx.pause_flag && pass_quiet_externals(cursor)) return;
    // The count of the records or of the tail, and its warning.
    auto count_word = [&](std::uint16_t (*read_count)(library_cursor&)) {
        std::uint16_t count = read_count(cursor);
        check_step(ctx, d);
        if (count > most_externals) warn_externals(ctx.out(), count);
        return count;
    };
    std::uint16_t ext_count = count_word(read_ext_count);
    for (std::uint32_t i = 0; i < ext_count; ++i) {
        external_record record;
        read_external(cursor, record);
        check_step(ctx, d);
        if (ctx.mode == listing_mode::all) write_all_line(ctx, record);
        skip_calls(cursor, record);
        check_step(ctx, d);
        if (record.ext_uses > most_uses) warn_uses(ctx, record);
    }
    std::uint16_t tail_count = count_word(read_tail_count);
    if (ctx.pause_flag) pause_on_tail(ctx, tail_count);
    skip_tail(cursor, tail_count);
    check_step(ctx, d);
}
