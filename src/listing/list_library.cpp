/*
 * Lists a library in one forward pass: the file is opened, a title is written, and each entry is
 * read, checked and listed before the next is read. The listing state carries the running number,
 * the entry's start and the parameter table between the steps. The reader's cursor is shared too,
 * so each step must leave the file where the next one starts. Reader failures show only on the
 * cursor, which is why check_step follows the reads and ends the listing there.
 */
#include "listing/list_library.hpp"

#include "failure/check_io.hpp"
#include "failure/key_service.hpp"
#include "library/library_file.hpp"
#include "library/module_kind.hpp"
#include "listing/detail_listing.hpp"
#include "listing/externals.hpp"
#include "listing/module_line.hpp"
#include "listing/page_control.hpp"
#include "listing/param_listing.hpp"
#include "listing/stop_on_failure.hpp"
#include "text/format.hpp"

namespace {
std::string_view mode_word(listing_mode mode) {
    switch (mode) {
    case listing_mode::all:
        return "ALL ";
    case listing_mode::image:
        return "IMAGE ";
    case listing_mode::params:
        return "PARAMS ";
    case listing_mode::compiler:
        return "COMPILER ";
    case listing_mode::detail:
        return "DETAILS ";
    case listing_mode::lookup:
        break;
    }
    // Lookup mode gets an empty word, so the title runs straight on to " of file: ".
    return {};
}

void write_title(listing_context& ctx, std::string_view name) {
    console_output& out = ctx.out();
    out.line_end();
    out.put("--   RIZIZAZI ");
    out.put(mode_word(ctx.mode));
    // The stamp comes from the library file itself, so the title can only be written once
    // open_library has succeeded.
    file_stamp when = ctx.state.library_file.stamp(ctx.host);
    out.put(" of file: ");
    out.put_file_text(ctx.host.files.full_path(name));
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

entry_walk walk_of(listing_mode mode) {
    switch (mode) {
    case listing_mode::detail:
        return entry_walk::detail;
    case listing_mode::params:
        return entry_walk::params;
    default:
        return entry_walk::fields;
    }
}

// The warning on a descriptor length from 32001 to 32767, and its wait; the entry is then listed
// like any other.
void warn_des_length(listing_context& ctx, const module_descriptor& d) {
    console_output& out = ctx.out();
    out.put("!  descriptor length : ");
    out.put(int_text(d.des_length));
    out.put("   ");
    if (!is_sum(d.work)) out.put_file_text(name_text(d.name));
    out.line_end();
    wait_for_key(ctx.host);
    out.line_end();
}

void list_entry(listing_context& ctx, const module_entry& entry) {
    const module_descriptor& d = entry.d;
    // The number is 16 bits wide: after 65535 comes 0.
    ++ctx.state.module_nr;
    // Counting comes first because it may start a new page, whose heading must stand above this
    // entry's line.
    count_line(ctx);
    if (ctx.mode == listing_mode::detail) {
        print_detail_line(ctx, d, ctx.state.module_nr);
        go_to_code_area(ctx.cursor, entry);
        check_step(ctx, d);
        dump_code(ctx, d);
    } else {
        write_module_line(ctx, entry, ctx.state.module_nr);
        // The table was filled by write_module_line just before. That call reads no parameters for
        // a SUM entry, so the table would still hold those of an earlier module.
        if (ctx.mode == listing_mode::params && !is_sum(d.work))
            print_param_table(ctx, ctx.state.params);
        skip_code(ctx.cursor, d);
        check_step(ctx, d);
    }
    // In image mode the next entry is read from where skip_code ended; in the other modes
    // walk_externals moves the file on to it.
    if (ctx.mode != listing_mode::image) walk_externals(ctx, d);
}

void open_library(listing_context& ctx, std::string_view name) {
    raw_file& file = ctx.state.library_file;
    read_failure failure = open_file(ctx.host, ctx.failure.open_files, file, name);
    // An open can wait (a FIFO with no writer yet); a break ends that wait and the program.
    poll_break();
    if (failure) report_io_failure(ctx.host, ctx.failure, file, failure.code);
    ctx.state.library_open = true;
}

void close_library(listing_context& ctx) {
    raw_file& file = ctx.state.library_file;
    if (read_failure failure = close_file(ctx.host, ctx.failure.open_files, file))
        report_io_failure(ctx.host, ctx.failure, file, failure.code);
    ctx.state.library_open = false;
}
} // namespace

void list_library(listing_context& ctx, std::string_view name) {
    open_library(ctx, name);
    write_title(ctx, name);
    ctx.state.module_nr = 0;
    entry_walk walk = walk_of(ctx.mode);
    module_entry entry;
    for (;;) {
        poll_break();
        // False means either the end of the entries or a failed read; check_step stops on the
        // failure, and only a plain end reaches the break.
        if (!read_entry(ctx.cursor, entry)) {
            check_step(ctx, entry.d);
            break;
        }
        ctx.state.entry_start = entry.entry_start;
        // The warning precedes check_entry, so it is written even when that check ends the
        // listing.
        if (des_length_implausible(entry.d)) warn_des_length(ctx, entry.d);
        check_entry(ctx.cursor, entry, walk);
        check_step(ctx, entry.d);
        list_entry(ctx, entry);
    }
    close_library(ctx);
    // A break that came as the last read ended (the writer of a pipe closing as it was asked
    // for) is a break still: the listing does not end as if it were whole.
    poll_break();
}
