#include "listing/param_listing.hpp"

#include "failure/stop_with.hpp"
#include "text/format.hpp"
#include "text/line_text.hpp"
#include "listing/page_control.hpp"

namespace {
constexpr std::string_view param_kind_text[] = {"*      ", "var    ", "value  ", "result ",
                                                "**     ", "shared ", "inspect", "***    "};
constexpr std::string_view param_class_text[] = {
    "pointer  ", "mailbox  ", "reference", "process  ", "pool     ", "sys rec. ",
    "sys array", "simple   ", "class_9  ", "chain    ", "class_11 "};
constexpr std::uint16_t kind_split = 100;
constexpr std::uint16_t too_many_params = 2;

struct decoded_param {
    unsigned kind;
    unsigned param_class;
};

decoded_param decode(std::uint16_t code) {
    if (code <= kind_split) return {code % 4u, code / 4u};
    return {code % 4u + 4u, (code - kind_split) / 4u};
}
} // namespace

void read_param_table(listing_context& ctx, std::uint16_t count, param_table& table,
                      const char (&name)[12]) {
    table = param_table{};
    if (count > max_params) {
        short_text number = int_text(count);
        std::string message = "too many parameters (";
        message += number.view();
        message += " in ";
        message += name_text(name);
        stop_with(ctx.out(), message, too_many_params);
    }
    table.count = count;
    for (std::uint16_t i = 0; i < count; ++i) {
        table.pairs[i].param_code = read_word(ctx.io, ctx.file());
        table.pairs[i].param_size = read_word(ctx.io, ctx.file());
    }
}

void print_param_table(listing_context& ctx, const param_table& table) {
    for (std::uint16_t i = 0; i < table.count; ++i) {
        count_line(ctx);
        decoded_param param = decode(table.pairs[i].param_code);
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
            line.add("class_");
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
