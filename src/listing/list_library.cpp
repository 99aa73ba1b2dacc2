#include "listing/list_library.hpp"

#include "failure/key_service.hpp"
#include "failure/stop_with.hpp"
#include "listing/detail_listing.hpp"
#include "listing/externals.hpp"
#include "text/format.hpp"
#include "listing/module_line.hpp"
#include "listing/page_control.hpp"
#include "listing/param_listing.hpp"

namespace {
constexpr std::uint16_t damaged_entry = 100;

std::string_view mode_word(listing_mode mode) {
    switch (mode) {
    case listing_mode::all: return "ALL ";
    case listing_mode::image: return "IMAGE ";
    case listing_mode::params: return "PARAMS ";
    case listing_mode::compiler: return "COMPILER ";
    case listing_mode::detail: return "DETAILS ";
    case listing_mode::lookup: break;
    }
    return {};
}

void write_title(listing_context& ctx, std::string_view name) {
    console_output& out = ctx.out();
    out.line_end();
    out.put("--   RIZIZAZI ");
    out.put(mode_word(ctx.mode));
    file_stamp when = ctx.file().stamp(ctx.io.host);
    out.put(" of file: ");
    out.put(ctx.io.host.files.full_path(name));
    out.put_right(int_text(when.year), 7);
    out.put("-");
    out.put(int_text(when.month));
    out.put("-");
    out.put(int_text(when.day));
    out.put_right(int_text(when.hour), 3);
    out.put(":");
    out.put(int_text(when.minute));
    out.line_end();
    out.line_end();
}

// An entry whose code area is shorter than its two date words, or whose descriptor is shorter than
// the fields read from it, would move the walk backward: it is taken as damage and ends the run.
bool damaged(const module_descriptor& d, listing_mode mode) {
    if (code_length_of(d) < 4) return true;
    std::uint32_t needed = 0;
    if (mode == listing_mode::detail)
        needed = d.work == 0 ? sum_descriptor_length : fixed_descriptor_length;
    else if (mode == listing_mode::params && d.work != 0)
        // A list of more than 30 stops the listing before the file is repositioned, whatever
        // des_length says.
        needed = d.nparams <= max_params ? fixed_descriptor_length + 4u * d.nparams : 0;
    else if (d.work != 0)
        needed = fixed_descriptor_length;
    return d.des_length < needed;
}

void list_entry(listing_context& ctx, const module_descriptor& d, std::int64_t entry_start) {
    raw_file& file = ctx.file();
    ++ctx.state.module_nr;
    count_line(ctx);
    if (ctx.mode == listing_mode::detail) {
        print_detail_line(ctx, d, ctx.state.module_nr);
        set_position(ctx.io, file, entry_start + d.des_length);
        dump_code(ctx, code_length_of(d));
    } else {
        write_module_line(ctx, d, entry_start, ctx.state.module_nr);
        if (ctx.mode == listing_mode::params && d.work != 0) print_param_table(ctx, ctx.state.params);
        skip_bytes(ctx.io, file, code_length_of(d) - 4);
    }
    if (ctx.mode != listing_mode::image) walk_externals(ctx);
}
} // namespace

void list_library(listing_context& ctx, std::string_view name) {
    raw_file& file = ctx.file();
    open_file(ctx.io, file, name.substr(0, 79));
    ctx.state.library_open = true;
    write_title(ctx, name.substr(0, 79));
    ctx.state.module_nr = 0;
    module_descriptor d;
    for (;;) {
        poll_break();
        std::int64_t entry_start = file_position(ctx.io, file);
        read_descriptor(ctx.io, file, d);
        if (d.des_length == end_mark) break;
        if (damaged(d, ctx.mode)) {
            std::string message = "*** damaged module entry at offset ";
            message += int_text(entry_start).view();
            stop_with(ctx.out(), message, damaged_entry);
        }
        list_entry(ctx, d, entry_start);
    }
    close_file(ctx.io, file);
    ctx.state.library_open = false;
}
