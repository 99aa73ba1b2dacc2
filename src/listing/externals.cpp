#include "listing/externals.hpp"

#include <cstring>

#include "failure/key_service.hpp"
#include "text/format.hpp"
#include "text/line_text.hpp"
#include "listing/page_control.hpp"

namespace {
constexpr std::uint16_t most_externals = 12000;
constexpr std::uint16_t most_uses = 4000;

void warn_externals(console_output& out, std::uint16_t count) {
    out.put("*** externals : ");
    out.put(int_text(count));
    out.line_end();
}
} // namespace

namespace {
struct external_record {
    char ext_name[12];
    std::uint16_t ext_nparams;
    std::uint16_t ext_uses;
};

std::uint16_t word_at(const unsigned char* bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// Takes a whole external record at once when the buffer holds all of it, so nothing of it can
// fail; false leaves the record to be read field by field.
bool take_whole_record(listing_context& ctx, external_record& record) {
    raw_file& file = ctx.file();
    const unsigned char* bytes = file.peek(ctx.io.host, 14);
    if (!bytes) return false;
    std::size_t uses_at = 14 + 4 * std::size_t{word_at(bytes, 12)};
    bytes = file.peek(ctx.io.host, uses_at + 2);
    if (!bytes) return false;
    std::size_t total = uses_at + 2 + 4 * std::size_t{word_at(bytes, uses_at)};
    if (!file.peek(ctx.io.host, total)) return false;
    std::memcpy(record.ext_name, bytes, 12);
    record.ext_nparams = word_at(bytes, 12);
    record.ext_uses = word_at(bytes, uses_at);
    file.consume(total);
    return true;
}

void write_all_line(listing_context& ctx, const external_record& record) {
    count_line(ctx);
    line_text line;
    line.blanks(15);
    line.add_name(record.ext_name);
    line.add("  external called ");
    line.set_end(put_decimal_right(line.end(), record.ext_uses, 3));
    line.add(" time(s)\r\n");
    ctx.out().put(line.view());
}

void warn_uses(listing_context& ctx, const external_record& record) {
    console_output& out = ctx.out();
    out.put(" no of params , no uf uses ");
    out.put(int_text(record.ext_nparams));
    out.put("  ");
    out.put(int_text(record.ext_uses));
    out.line_end();
    out.put("press any to continue ");
    read_key(ctx.io.host);
}
} // namespace

void walk_externals(listing_context& ctx) {
    console_output& out = ctx.out();
    raw_file& file = ctx.file();
    std::uint16_t ext_count = read_word(ctx.io, file);
    if (ext_count > most_externals) warn_externals(out, ext_count);
    for (std::uint32_t i = 0; i < ext_count; ++i) {
        external_record record;
        if (take_whole_record(ctx, record)) {
            if (ctx.mode == listing_mode::all) write_all_line(ctx, record);
        } else {
            read_name(ctx.io, file, record.ext_name);
            record.ext_nparams = read_word(ctx.io, file);
            skip_bytes(ctx.io, file, 4 * std::int64_t{record.ext_nparams});
            record.ext_uses = read_word(ctx.io, file);
            if (ctx.mode == listing_mode::all) write_all_line(ctx, record);
            skip_bytes(ctx.io, file, 4 * std::int64_t{record.ext_uses});
        }
        if (record.ext_uses > most_uses) warn_uses(ctx, record);
    }
    std::uint16_t tail_count = read_word(ctx.io, file);
    if (tail_count > most_externals) warn_externals(out, tail_count);
    if (ctx.pause_flag) {
        out.put(" no of externals  ");
        out.put(int_text(tail_count));
        out.line_end();
        out.put("press any to continue ");
        read_key(ctx.io.host);
        out.line_end();
    }
    skip_bytes(ctx.io, file, 8 * std::int64_t{tail_count});
}
