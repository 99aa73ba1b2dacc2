#include "listing/externals.hpp"

#include <cstring>

#include "failure/key_service.hpp"
#include "listing/format.hpp"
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

void walk_externals(listing_context& ctx) {
    console_output& out = ctx.out();
    raw_file& file = ctx.file();
    std::uint16_t ext_count = read_word(ctx.io, file);
    if (ext_count > most_externals) warn_externals(out, ext_count);
    for (std::uint32_t i = 0; i < ext_count; ++i) {
        char ext_name[12];
        std::uint16_t ext_nparams;
        // The name and its parameter count in one step when the buffer holds both.
        if (const unsigned char* bytes = file.peek(ctx.io.host, 14)) {
            std::memcpy(ext_name, bytes, 12);
            ext_nparams = static_cast<std::uint16_t>(bytes[12] << 8 | bytes[13]);
            file.consume(14);
        } else {
            read_name(ctx.io, file, ext_name);
            ext_nparams = read_word(ctx.io, file);
        }
        skip_bytes(ctx.io, file, 4 * std::int64_t{ext_nparams});
        std::uint16_t ext_uses = read_word(ctx.io, file);
        if (ctx.mode == listing_mode::all) {
            count_line(ctx);
            out.blanks(15);
            out.put(name_text(ext_name));
            out.put("  external called ");
            out.put_right(int_text(ext_uses), 3);
            out.line(" time(s)");
        }
        skip_bytes(ctx.io, file, 4 * std::int64_t{ext_uses});
        if (ext_uses > most_uses) {
            out.put(" no of params , no uf uses ");
            out.put(int_text(ext_nparams));
            out.put("  ");
            out.put(int_text(ext_uses));
            out.line_end();
            out.put("press any to continue ");
            read_key(ctx.io.host);
        }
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
