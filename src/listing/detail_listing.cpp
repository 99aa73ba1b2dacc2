#include "listing/detail_listing.hpp"

#include "failure/check_io.hpp"
#include "failure/key_service.hpp"
#include "failure/stop.hpp"
#include "text/format.hpp"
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

// The address that opens a dump line, straight into `into`: the offset in hex (two digits up to FF,
// four up to FFFF, then as many as it needs; a code area never needs more than 8) right-aligned in
// 8, then two blanks. Returns the 10 characters written.
std::size_t put_address(char* into, std::int64_t offset) {
    constexpr char digits[] = "0123456789ABCDEF";
    auto value = static_cast<std::uint64_t>(offset);
    int count = value <= 0xFF ? 2 : value <= 0xFFFF ? 4 : 0;
    if (count == 0)
        for (std::uint64_t rest = value; rest != 0; rest >>= 4) ++count;
    std::memcpy(into, "          ", 10);
    char* last = into + (count < 8 ? 8 : count) - 1;
    for (int i = 0; i < count; ++i, value >>= 4) last[-i] = digits[value & 15];
    return static_cast<std::size_t>(last - into) + 3;
}

void open_dump_line(console_output& out, std::int64_t offset) {
    char address[10];
    out.put(std::string_view(address, put_address(address, offset)));
}

// Ends a full dump line, makes the page break that falls there, and opens the next line.
void next_dump_line(listing_context& ctx, std::int64_t next_offset) {
    console_output& out = ctx.out();
    out.line_end();
    ++ctx.state.line_count;
    if (ctx.state.line_count % page_length == 1) {
        out.put("\f");
        out.line("     addr    code                                code");
    }
    open_dump_line(out, next_offset);
}

// Writes `count` bytes that all fall into the current line, the first at offset `j`.
void write_cells(console_output& out, const unsigned char* bytes, std::size_t count,
                 std::int64_t j) {
    // At most a whole line: 16 cells and the gap.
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

// One whole line of 16 bytes, its line end and, unless a page break falls there, the address of
// the next line, in one piece. False when the output has no room (a code is pending).
bool dump_full_line(listing_context& ctx, const unsigned char* bytes, std::int64_t next) {
    char* into = ctx.out().reserve(16 * 4 + 2 + 2 + 10);
    if (!into) return false;
    char* start = into;
    for (int i = 0; i < 16; ++i) {
        std::memcpy(into, cells.text[bytes[i]], 4);
        into += 4;
        if (i == 7) {
            into[0] = ' ';
            into[1] = ' ';
            into += 2;
        }
    }
    into[0] = '\r';
    into[1] = '\n';
    into += 2;
    ++ctx.state.line_count;
    bool page_break = ctx.state.line_count % page_length == 1;
    if (!page_break) into += put_address(into, next);
    ctx.out().commit(static_cast<std::size_t>(into - start));
    if (page_break) {
        ctx.out().put("\f");
        ctx.out().line("     addr    code                                code");
        open_dump_line(ctx.out(), next);
    }
    return true;
}

// Dumps `count` bytes from offset `j` on, line by line; returns the offset behind them.
std::int64_t dump_bytes(listing_context& ctx, const unsigned char* bytes, std::size_t count,
                        std::int64_t j) {
    console_output& out = ctx.out();
    poll_break();
    while (count > 0) {
        if ((j & 15) == 0 && count >= 16 && dump_full_line(ctx, bytes, j + 16)) {
            bytes += 16;
            count -= 16;
            j += 16;
            continue;
        }
        std::size_t line_left = static_cast<std::size_t>(16 - (j & 15));
        std::size_t piece = count < line_left ? count : line_left;
        write_cells(out, bytes, piece, j);
        bytes += piece;
        count -= piece;
        j += static_cast<std::int64_t>(piece);
        if ((j & 15) == 0) next_dump_line(ctx, j);
    }
    return j;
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
        std::int64_t left = code_length - j;
        auto bytes = file.read_span(ctx.io.host, left < 0x10000 ? static_cast<std::size_t>(left)
                                                                 : std::size_t{0x10000});
        check_io(ctx.io.host, ctx.io.failure, file);
        if (bytes.empty()) raise_fault(read_past_end_code);
        j = dump_bytes(ctx, bytes.data(), bytes.size(), j);
    }
    out.line_end();
    ++ctx.state.line_count;
}
