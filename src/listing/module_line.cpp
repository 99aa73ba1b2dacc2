#include "listing/module_line.hpp"

#include "library/module_kind.hpp"
#include "listing/shown_name.hpp"
#include "listing/stop_on_failure.hpp"
#include "text/format.hpp"

namespace {
constexpr std::size_t kind_width = 10;

// The most either piece of a line takes, with the room the writers may fill behind a field.
constexpr std::size_t most_per_piece = 128;

// The kind words padded to their column, by work word; nothing at all for a work word without a
// kind.
struct kind_columns {
    char text[std::size(kind_names)][kind_width];
    constexpr kind_columns() : text{} {
        for (std::size_t k = 0; k < std::size(kind_names); ++k)
            for (std::size_t i = 0; i < kind_width; ++i)
                text[k][i] = i < kind_names[k].size() ? kind_names[k][i] : ' ';
    }
};
constexpr kind_columns kinds;

// Everything before the reads of the parameter list and the object date.
char* put_first_piece(char* at, const listing_context& ctx, const module_descriptor& d,
                      std::uint16_t module_nr) {
    at = put_decimal_right(at, module_nr, 3);
    std::memcpy(at, "  ", 2);
    at += 2;
    if (d.work < std::size(kind_names)) {
        std::memcpy(at, kinds.text[d.work], kind_width);
        at += kind_width;
    }
    if (is_sum(d.work)) {
        std::memset(at, ' ', 30);
        return at + 30;
    }
    at = put_shown_name(at, d.name, ctx.host.out.file_text_filter());
    std::memcpy(at, "  ", 2);
    at += 2;
    if (ctx.mode == listing_mode::compiler) {
        at = put_text(at, compiler_name(d.compiler_id));
        at = put_decimal_right(at, d.release_major, 5);
        at = put_point(at, d.release_minor);
        std::memcpy(at, "   ", 3);
        return at + 3;
    }
    at = put_date(at, d.source_date);
    *at++ = ':';
    at = put_time(at, d.source_time);
    std::memcpy(at, "  ", 2);
    return at + 2;
}

// The object date and time, the time-mark flag, the version and the size.
char* put_last_piece(char* at, const module_descriptor& d, object_stamp stamp,
                     const console_output& out) {
    bool data_module = d.work == work_data;
    at = put_date(at, data_module ? d.entry_aux : stamp.object_date);
    *at++ = ':';
    at = put_time(at, data_module ? d.entry : stamp.object_time);
    if (!data_module) {
        if (std::uint16_t time_mark = time_mark_of(stamp.object_time);
            time_mark != valid_time_mark) {
            *at++ = '?';
            at = put_decimal(at, time_mark);
            at = put_text(at, "? <> 10");
        }
    }
    if (is_sum(d.work)) {
        std::memset(at, ' ', 8);
        at += 8;
    } else {
        at = put_decimal_right(at, d.version_major, 4);
        at = put_point(at, d.version_minor);
    }
    std::int64_t size = d.des_length + code_length_of(d);
    if (size >= 0) {
        at = put_decimal_right(at, static_cast<std::uint64_t>(size), 7);
    } else {
        short_text text = int_text(size);
        if (text.size < 7) {
            std::memset(at, ' ', 7 - text.size);
            at += 7 - text.size;
        }
        at = put_text(at, text);
    }
    return out.put_line_end(at);
}
} // namespace

void write_module_line(listing_context& ctx, const module_entry& entry, std::uint16_t module_nr) {
    const module_descriptor& d = entry.d;
    // The line goes out in two pieces: what stands before the reads of the parameter list and the
    // object date, and the rest, so a failed read ends the line where the output stood. A SUM
    // entry's number, kind word and blanks go out before its object date is read too.
    console_output& out = ctx.out();
    out.put_laid_out(most_per_piece,
                     [&](char* at) { return put_first_piece(at, ctx, d, module_nr); });
    if (!is_sum(d.work)) {
        if (ctx.mode == listing_mode::params) {
            read_params(ctx.cursor, d, ctx.state.params);
            check_step(ctx, d);
        }
        go_to_code_area(ctx.cursor, entry);
        check_step(ctx, d);
    }
    object_stamp stamp = read_object_stamp(ctx.cursor);
    check_step(ctx, d);
    out.put_laid_out(most_per_piece, [&](char* at) { return put_last_piece(at, d, stamp, out); });
}
