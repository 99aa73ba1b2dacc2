#include "listing/param_listing.hpp"

#include "failure/stop_with.hpp"
#include "listing/format.hpp"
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
    console_output& out = ctx.out();
    for (std::uint16_t i = 0; i < table.count; ++i) {
        count_line(ctx);
        decoded_param param = decode(table.pairs[i].param_code);
        out.blanks(13);
        out.put_right(int_text(i + 1), 2);
        out.put(": ");
        out.put(param_kind_text[param.kind]);
        out.put(" ");
        if (param.param_class >= 1 && param.param_class <= std::size(param_class_text)) {
            out.put(param_class_text[param.param_class - 1]);
        } else {
            // A class outside the table is named by its number.
            short_text number = int_text(param.param_class);
            out.put("class_");
            out.put(number);
            if (number.size + 6u < 9u) out.blanks(9u - 6u - number.size);
        }
        out.put_right(int_text(table.pairs[i].param_size), 6);
        out.line(" bytes");
    }
}
