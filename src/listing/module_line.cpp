#include "listing/module_line.hpp"

#include "text/format.hpp"
#include "text/line_text.hpp"
#include "listing/param_listing.hpp"

namespace {
std::string_view kind_word(std::uint16_t work) {
    constexpr std::string_view words[] = {"SUM       ", "PROGRAM   ", "PROCEDURE ", "FUNCTION  ",
                                          "PROCEDURE ", "FUNCTION  ", "DATA      "};
    return work < std::size(words) ? words[work] : std::string_view{};
}

std::string_view compiler_name(std::uint8_t compiler_id) {
    constexpr std::string_view names[] = {"no id.", "KD0341", "KD0344", "KD0343",
                                          "KD0351", "KD0354", "pack 6", "pack 7"};
    return names[compiler_id & 7];
}

constexpr std::uint16_t valid_time_mark = 10;
constexpr std::uint16_t work_sum = 0;
constexpr std::uint16_t work_data = 6;
} // namespace

void write_module_line(listing_context& ctx, const module_descriptor& d, std::int64_t entry_start,
                       std::uint16_t module_nr) {
    console_output& out = ctx.out();
    // The line goes out in two pieces: what stands before the reads of the parameter list and the
    // object date, and the rest, so a failed read ends the line where the output stood.
    line_text line;
    line.set_end(put_decimal_right(line.end(), module_nr, 3));
    line.add("  ");
    line.add(kind_word(d.work));
    if (d.work == work_sum) {
        line.blanks(30);
    } else {
        line.add_name(d.name);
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
    // A SUM entry's number, kind word and blanks go out before its object date is read too.
    out.put(line.view());
    line = line_text{};
    if (d.work != work_sum) {
        if (ctx.mode == listing_mode::params)
            read_param_table(ctx, d.nparams, ctx.state.params, d.name);
        set_position(ctx.io, ctx.file(), entry_start + d.des_length);
    }
    std::uint16_t object_date = read_word(ctx.io, ctx.file());
    std::uint16_t object_time = read_word(ctx.io, ctx.file());
    bool data_module = d.work == work_data;
    char* at = put_date(line.end(), data_module ? d.entry_aux : object_date);
    *at++ = ':';
    line.set_end(put_time(at, data_module ? d.entry : object_time));
    if (!data_module) {
        if (std::uint16_t time_mark = object_time >> 11; time_mark != valid_time_mark) {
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
    out.put(line.view());
}
