#include "listing/detail_listing.hpp"

#include <cstring>

#include "failure/key_service.hpp"
#include "listing/dump_kernel.hpp"
#include "listing/page_control.hpp"
#include "listing/stop_on_failure.hpp"
#include "text/format.hpp"

namespace {
constexpr std::string_view dump_heading = "    addr    code                              code";
constexpr std::string_view page_dump_heading =
    "     addr    code                                code";

// The cells of `count` bytes that all fall into one line, the first at offset `j`, with the gap
// behind the eighth cell of the line.
char* put_cells(char* into, const unsigned char* bytes, std::size_t count, std::int64_t j) {
    auto column = static_cast<std::size_t>(j & 15);
    std::size_t before_gap = column < 8 ? 8 - column : 0;
    if (before_gap > count) before_gap = count;
    for (std::size_t i = 0; i < before_gap; ++i, into += 4)
        std::memcpy(into, dump_cells.text[bytes[i]], 4);
    if (column < 8 && column + before_gap == 8) {
        std::memcpy(into, "  ", 2);
        into += 2;
    }
    for (std::size_t i = before_gap; i < count; ++i, into += 4)
        std::memcpy(into, dump_cells.text[bytes[i]], 4);
    return into;
}

// At most one line: 16 cells, the gap, the line end and the next line's address.
constexpr std::size_t most_per_line = dump_line_width;

// A code area is shorter than 2^32 bytes, so its offsets fit the kernel's 32 bits.
static_assert(std::int64_t{65535} * 65535 < (std::int64_t{1} << 32));

// The form feed and the alternate heading behind a dump line end that opens a page (without pages,
// nothing), then the address of the line at `j`.
void put_page_break(listing_context& ctx, std::int64_t j) {
    console_output& out = ctx.out();
    if (ctx.pages) {
        out.put("\f");
        out.line(page_dump_heading);
    }
    char address[dump_address_width];
    put_dump_address(address, static_cast<std::uint32_t>(j));
    out.put(std::string_view(address, dump_address_width));
}

// The dump kernel's lines, which end in CR LF, with LF alone, moved up in place; returns their
// length.
std::size_t to_lf_line_ends(char* text, std::size_t lines) {
    constexpr std::size_t cells = dump_line_width - dump_address_width - 2;
    char* to = text;
    const char* from = text;
    for (std::size_t i = 0; i < lines; ++i) {
        std::memmove(to, from, cells);
        to += cells;
        from += cells + 1; // the CR
        std::memmove(to, from, 1 + dump_address_width);
        to += 1 + dump_address_width;
        from += 1 + dump_address_width;
    }
    return static_cast<std::size_t>(to - text);
}

// Up to `lines` whole lines from offset `j` on (a multiple of 16), of which only the last line end
// may open a page (`last_opens_page`): as many as the console's buffer takes at once, at least
// one; while the output is dropped, all of them are counted and none is laid out. Returns how
// many it took.
std::size_t put_whole_lines(listing_context& ctx, dump_path path, const unsigned char* bytes,
                            std::size_t lines, std::int64_t j, bool last_opens_page) {
    console_output& out = ctx.out();
    std::size_t taken = lines;
    if (char* into = out.reserve(dump_line_width)) {
        std::size_t fit = out.room() / dump_line_width;
        if (taken > fit) taken = fit;
        dump_lines(path, into, bytes, taken, static_cast<std::uint32_t>(j));
        std::size_t length = taken * dump_line_width;
        if (out.line_end_text().size() == 1) length = to_lf_line_ends(into, taken);
        // At a page break the next address comes behind the heading.
        if (taken == lines && last_opens_page) length -= dump_address_width;
        out.commit(length);
    }
    ctx.state.line_count = static_cast<std::uint16_t>(ctx.state.line_count + taken);
    if (taken == lines && last_opens_page)
        put_page_break(ctx, j + static_cast<std::int64_t>(16 * taken));
    return taken;
}

// Dumps `count` bytes from offset `j` on, a line at a time: the cells, and where the line is full
// its end, the page break that falls there and the next line's address. Runs of whole lines go to
// the dump kernel in one piece, up to the next page break. Lines are counted even while the output
// is dropped. Returns the offset behind the bytes.
std::int64_t dump_bytes(listing_context& ctx, dump_path path, const unsigned char* bytes,
                        std::size_t count, std::int64_t j) {
    console_output& out = ctx.out();
    poll_break();
    char dropped[most_per_line];
    while (count > 0) {
        if ((j & 15) == 0 && count >= 16) {
            std::size_t whole = count / 16;
            std::size_t to_break = lines_to_page_break(ctx.state.line_count);
            bool opens_page = whole >= to_break;
            if (opens_page) whole = to_break;
            whole = put_whole_lines(ctx, path, bytes, whole, j, opens_page);
            bytes += 16 * whole;
            count -= 16 * whole;
            j += static_cast<std::int64_t>(16 * whole);
            continue;
        }
        std::size_t line_left = static_cast<std::size_t>(16 - (j & 15));
        std::size_t piece = count < line_left ? count : line_left;
        char* reserved = out.reserve(most_per_line);
        char* start = reserved ? reserved : dropped;
        char* at = put_cells(start, bytes, piece, j);
        bytes += piece;
        count -= piece;
        j += static_cast<std::int64_t>(piece);
        bool page_break = false;
        if ((j & 15) == 0) {
            at = out.put_line_end(at);
            page_break = count_detail_line(ctx);
            if (!page_break) {
                put_dump_address(at, static_cast<std::uint32_t>(j));
                at += dump_address_width;
            }
        }
        if (reserved) out.commit(static_cast<std::size_t>(at - start));
        if (page_break) put_page_break(ctx, j);
    }
    return j;
}
} // namespace

void print_detail_line(listing_context& ctx, const module_descriptor& d, std::uint16_t module_nr) {
    console_output& out = ctx.out();
    out.line(" nr  name          pages  psize  lastp     entry    except   appetit offset ");
    out.put_right(int_text(module_nr), 3);
    out.put("  ");
    out.put_file_text(name_text(d.name));
    out.put(" ");
    out.put_right(int_text(d.pages), 6);
    out.put_right(int_text(d.pagesize), 7);
    out.put_right(int_text(d.last), 7);
    out.put_right(int_text(d.entry_aux), 5);
    out.put_right(hex_text(d.entry), 5);
    out.put_right(int_text(d.except_aux), 5);
    out.put_right(hex_text(d.except), 5);
    out.put_right(int_text(d.appetit), 10);
    out.put_right(int_text(d.offset), 7);
    out.line_end();
    count_detail_line(ctx);
}

void dump_code(listing_context& ctx, const module_descriptor& d) {
    console_output& out = ctx.out();
    read_object_stamp(ctx.cursor); // shown as the placeholders "date" and "time"
    check_step(ctx, d);
    out.line(dump_heading);
    count_detail_line(ctx);
    out.put("      00    date    time  ");
    std::int64_t code_length = code_length_of(d);
    std::int64_t j = 4;
    if (!ctx.state.dump) ctx.state.dump = fastest_dump_path();
    dump_path path = *ctx.state.dump;
    while (j < code_length) {
        auto bytes = read_code(ctx.cursor, code_length - j);
        check_step(ctx, d);
        j = dump_bytes(ctx, path, bytes.data(), bytes.size(), j);
    }
    out.line_end();
    count_detail_line(ctx);
}
