#include "listing/detail_listing.hpp"

#include "failure/check_io.hpp"
#include "failure/key_service.hpp"
#include "failure/stop.hpp"
#include "listing/format.hpp"
#include "listing/page_control.hpp"

namespace {
constexpr std::uint16_t read_past_end_code = 100;

// "  XX" for every byte value: the dump writes four bytes of text per code byte.
struct byte_cells {
    char text[256][4];
    constexpr byte_cells() : text{} {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            text[b][0] = ' ';
            text[b][1] = ' ';
            text[b][2] = digits[b >> 4];
            text[b][3] = digits[b & 15];
        }
    }
};
constexpr byte_cells cells;

// Ends a full dump line, makes the page break that falls there, and opens the next line.
void next_dump_line(listing_context& ctx, std::int64_t next_offset) {
    console_output& out = ctx.out();
    poll_break();
    out.line_end();
    ++ctx.state.line_count;
    if (ctx.state.line_count % page_length == 1) {
        out.put("\f");
        out.line("     addr    code                                code");
    }
    out.put_right(wide_hex_text(static_cast<std::uint64_t>(next_offset)), 8);
    out.put("  ");
}

// Writes the bytes of one span that all fall into the current line, from offset `j` on.
void write_cells(console_output& out, const unsigned char* bytes, std::size_t count,
                 std::int64_t j) {
    // The longest run is a whole line: 16 cells and the gap.
    char* into = out.reserve(16 * 4 + 2);
    if (!into) return;
    char* start = into;
    for (std::size_t i = 0; i < count; ++i, ++j) {
        std::memcpy(into, cells.text[bytes[i]], 4);
        into += 4;
        if ((j & 15) == 7) {
            into[0] = ' ';
            into[1] = ' ';
            into += 2;
        }
    }
    out.commit(static_cast<std::size_t>(into - start));
}
} // namespace

void print_detail_line(listing_context& ctx, const module_descriptor& d, std::uint16_t module_nr) {
    console_output& out = ctx.out();
    out.line(" nr  name          pages  psize  lastp     entry    except   appetit offset ");
    out.put_right(int_text(module_nr), 3);
    out.put("  ");
    out.put(name_text(d.name));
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
    ++ctx.state.line_count;
}

void dump_code(listing_context& ctx, std::int64_t code_length) {
    console_output& out = ctx.out();
    raw_file& file = ctx.file();
    read_word(ctx.io, file); // object date and time: shown as placeholders
    read_word(ctx.io, file);
    out.line("    addr    code                              code");
    ++ctx.state.line_count;
    out.put("      00    date    time  ");
    std::int64_t j = 4;
    while (j < code_length) {
        // Never past the end of the current line, so each span is written in one piece.
        std::int64_t line_left = 16 - (j & 15);
        std::int64_t want = code_length - j < line_left ? code_length - j : line_left;
        auto bytes = file.read_span(ctx.io.host, static_cast<std::size_t>(want));
        check_io(ctx.io.host, ctx.io.failure, file);
        if (bytes.empty()) raise_fault(read_past_end_code);
        write_cells(out, bytes.data(), bytes.size(), j);
        j += static_cast<std::int64_t>(bytes.size());
        if ((j & 15) == 0) next_dump_line(ctx, j);
    }
    out.line_end();
    ++ctx.state.line_count;
}
