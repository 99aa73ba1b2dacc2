#include "listing/module_line.hpp"

#include "library/module_kind.hpp"
#include "listing/stop_on_failure.hpp"
#include "text/format.hpp"
#include "text/line_text.hpp"

namespace {
constexpr std::size_t kind_width = 10;

// The kind word padded to its column; nothing at all for a work word without a kind.
void add_kind(line_text& line, std::uint16_t work) {
    std::string_view kind = kind_name(work);
    if (kind.empty()) return;
    line.add(kind);
    line.blanks(kind_width - kind.size());
}

// Everything before the reads of the parameter list and the object date.
void add_first_piece(line_text& line, const listing_context& ctx, const module_descriptor& d,
                     std::uint16_t module_nr) {
    line.set_end(put_decimal_right(line.end(), module_nr, 3));
    line.add("  ");
    add_kind(line, d.work);
    if (d.work == work_sum) {
        line.blanks(30);
        return;
    }
    line.add_name(d.name, ctx.host.out.file_text_filter());
    line.add("  ");
    if (ctx.mode == listing_mode::compiler) {
        line.add(compiler_name(d.compiler_id));
        line.right(int_text(d.release_major), 5);
        line.add(point_text(d.release_minor));
        line.add("   ");
    } else {
        char* at = put_date(line.end(), d.source_date);
        *at++ = ':';
        at = put_time(at, d.source_time);
        *at++ = ' ';
        *at++ = ' ';
        line.set_end(at);
    }
}

// The object date and time, the time-mark flag, the version and the size.
void add_last_piece(line_text& line, const module_descriptor& d, object_stamp stamp) {
    bool data_module = d.work == work_data;
    char* at = put_date(line.end(), data_module ? d.entry_aux : stamp.object_date);
    *at++ = ':';
    line.set_end(put_time(at, data_module ? d.entry : stamp.object_time));
    if (!data_module) {
        if (std::uint16_t time_mark = time_mark_of(stamp.object_time);
            time_mark != valid_time_mark) {
            line.add("?");
            line.add(int_text(time_mark));
            line.add("? <> 10");
        }
    }
    if (d.work == work_sum) {
        line.blanks(8);
    } else {
        line.set_end(put_decimal_right(line.end(), d.version_major, 4));
        line.add(point_text(d.version_minor));
    }
    std::int64_t size = d.des_length + code_length_of(d);
    if (size >= 0)
        line.set_end(put_decimal_right(line.end(), static_cast<std::uint64_t>(size), 7));
    else
        line.right(int_text(size), 7);
    line.add("\r\n");
}
} // namespace

void write_module_line(listing_context& ctx, const module_entry& entry, std::uint16_t module_nr) {
    const module_descriptor& d = entry.d;
    // The line goes out in two pieces: what stands before the reads of the parameter list and the
    // object date, and the rest, so a failed read ends the line where the output stood. A SUM
    // entry's number, kind word and blanks go out before its object date is read too.
    line_text line;
    add_first_piece(line, ctx, d, module_nr);
    ctx.out().put(line.view());
    if (d.work != work_sum) {
        if (ctx.mode == listing_mode::params) {
            read_params(ctx.cursor, d, ctx.state.params);
            check_step(ctx, d);
        }
        go_to_code_area(ctx.cursor, entry);
        check_step(ctx, d);
    }
    object_stamp stamp = read_object_stamp(ctx.cursor);
    check_step(ctx, d);
    line = line_text{};
    add_last_piece(line, d, stamp);
    ctx.out().put(line.view());
}
