#include "listing/param_listing.hpp"

#include "library/param_code.hpp"
#include "listing/page_control.hpp"
#include "text/format.hpp"
#include "text/line_text.hpp"

void print_param_table(listing_context& ctx, const param_table& table) {
    for (std::uint16_t i = 0; i < table.count; ++i) {
        count_line(ctx);
        decoded_param param = decode_param(table.pairs[i].param_code);
        line_text line;
        line.blanks(13);
        line.set_end(put_decimal_right(line.end(), i + 1u, 2));
        line.add(": ");
        line.add(param_kind_text[param.kind]);
        line.add(" ");
        if (param.param_class >= 1 && param.param_class <= std::size(param_class_text)) {
            line.add(param_class_text[param.param_class - 1]);
        } else {
            // A class outside the table is named by its number.
            line.add(param_class_prefix);
            char* at = put_decimal(line.end(), param.param_class);
            std::size_t digits = static_cast<std::size_t>(at - line.end());
            line.set_end(at);
            if (digits < 3) line.blanks(3 - digits);
        }
        line.set_end(put_decimal_right(line.end(), table.pairs[i].param_size, 6));
        line.add(" bytes\r\n");
        ctx.out().put(line.view());
    }
}
