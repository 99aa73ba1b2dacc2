#include "listing/param_listing.hpp"

#include <cstring>

#include "library/param_code.hpp"
#include "listing/page_control.hpp"
#include "text/format.hpp"

namespace {
// The most a parameter's line takes, with the room the writers may fill behind a field.
constexpr std::size_t most_per_line = 96;

// "  NN: kind    class         size bytes" for the parameter numbered `nr`.
char* put_param_line(char* at, unsigned nr, const param_pair& pair, const console_output& out) {
    decoded_param param = decode_param(pair.param_code);
    std::memset(at, ' ', 13);
    at = put_decimal_right(at + 13, nr, 2);
    at = put_text(at, ": ");
    at = put_text(at, param_kind_text[param.kind]);
    *at++ = ' ';
    if (param.param_class >= 1 && param.param_class <= std::size(param_class_text)) {
        at = put_text(at, param_class_text[param.param_class - 1]);
    } else {
        // A class outside the table is named by its number.
        at = put_text(at, param_class_prefix);
        char* digits = at;
        at = put_decimal(at, param.param_class);
        for (std::size_t count = static_cast<std::size_t>(at - digits); count < 3; ++count)
            *at++ = ' ';
    }
    at = put_decimal_right(at, pair.param_size, 6);
    return out.put_line_end(put_text(at, " bytes"));
}
} // namespace

void print_param_table(listing_context& ctx, const param_table& table) {
    for (std::uint16_t i = 0; i < table.count; ++i) {
        count_line(ctx);
        ctx.out().put_laid_out(most_per_line, [&](char* at) {
            return put_param_line(at, i + 1u, table.pairs[i], ctx.out());
        });
    }
}
