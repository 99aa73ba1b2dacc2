#include "listing/detail_listing.hpp"

#include <cstring>

#include "failure/key_service.hpp"
#include "listing/page_control.hpp"
#include "listing/stop_on_failure.hpp"
#include "text/format.hpp"

namespace {
constexpr std::string_view dump_heading = "    addr    code                              code";
constexpr std::string_view page_dump_heading =
    "     addr    code                                code";

// "  XX" for every byte value: the dump writes four bytes of text per code byte.
struct byte_cells {
    char text[256][4];
    constexpr byte_cells() : text{} {
        for (int b = 0; b < 256; ++b) {
            text[b][0] = ' ';
            text[b][1] = ' ';
            text[b][2] = hex_digits[b >> 4];
            text[b][3] = hex_digits[b & 15];
        }
    }
};
constexpr byte_cells cells;

// A code area is shorter than 2^32 bytes, so an address never needs more than 8 digits.
constexpr std::size_t address_width = 10;
static_assert(std::int64_t{65535} * 65535 < (std::int64_t{1} << 32));

// The address that opens a dump line: the offset in hex (two digits up to FF, four up to FFFF,
// then as many as it needs) right-aligned in 8, then two blanks: exactly address_width characters.
void put_address(char* into, std::uint32_t offset) {
    int count = offset <= 0xFF ? 2 : offset <= 0xFFFF ? 4 : 0;
    if (count == 0)
        for (std::uint32_t rest = offset; rest != 0; rest >>= 4)
            ++count;
    std::memcpy(into, "          ", address_width);
    for (int i = 0; i < count; ++i, offset >>= 4)
        into[7 - i] = hex_digits[offset & 15];
}

// The cells of `count` bytes that all fall into one line, the first at offset `j`, with the gap
// behind the eighth cell of the line.
char* put_cells(char* into, const unsigned char* bytes, std::size_t count, std::int64_t j) {
    auto column = static_cast<std::size_t>(j & 15);
    if (column == 0 && count == 16) {
        // A whole line, the common case: both halves with a fixed count, which compilers unroll.
        for (std::size_t i = 0; i < 8; ++i, into += 4) std::memcpy(into, cells.text[bytes[i]], 4);
        std::memcpy(into, "  ", 2);
        into += 2;
        for (std::size_t i = 8; i < 16; ++i, into += 4) std::memcpy(into, cells.text[bytes[i]], 4);
        return into;
    }
    std::size_t before_gap = column < 8 ? 8 - column : 0;
    if (before_gap > count) before_gap = count;
    for (std::size_t i = 0; i < before_gap; ++i, into += 4)
        std::memcpy(into, cells.text[bytes[i]], 4);
    if (column < 8 && column + before_gap == 8) {
        std::memcpy(into, "  ", 2);
        into += 2;
    }
    for (std::size_t i = before_gap; i < count; ++i, into += 4)
        std::memcpy(into, cells.text[bytes[i]], 4);
    return into;
}

// At most one line: 16 cells, the gap, the line end and the next line's address.
constexpr std::size_t most_per_line = 16 * 4 + 2 + 2 + address_width;

// Dumps `count` bytes from offset `j` on, a line at a time: the cells, and where the line is full
// its end, the page break that falls there and the next line's address. Lines are counted even
// while the output is dropped. Returns the offset behind the bytes.
std::int64_t dump_bytes(listing_context& ctx, const unsigned char* bytes, std::size_t count,
                        std::int64_t j) {
    console_output& out = ctx.out();
    poll_break();
    char dropped[most_per_line];
    while (count > 0) {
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
            std::memcpy(at, "\r\n", 2);
            at += 2;
            page_break = count_detail_line(ctx);
            if (!page_break) {
                put_address(at, static_cast<std::uint32_t>(j));
                at += address_width;
            }
        }
        if (reserved) out.commit(static_cast<std::size_t>(at - start));
        if (page_break) {
            out.put("\f");
            out.line(page_dump_heading);
            char address[address_width];
            put_address(address, static_cast<std::uint32_t>(j));
            out.put(std::string_view(address, address_width));
        }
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
    while (j < code_length) {
        auto bytes = read_code(ctx.cursor, code_length - j);
        check_step(ctx, d);
        j = dump_bytes(ctx, bytes.data(), bytes.size(), j);
    }
    out.line_end();
    count_detail_line(ctx);
}
