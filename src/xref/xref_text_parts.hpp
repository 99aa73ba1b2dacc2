#pragma once
#include <cstdint>
#include <string_view>

#include "catalog/module_names.hpp"
#include "host/console.hpp"
#include "text/format.hpp"
#include "xref/xref_table.hpp"

// The pieces of a line of the cross-reference's text that the answers share with it: a name in a
// column of its own, the kind, and where the module is.
class xref_lines {
  public:
    static constexpr std::size_t name_column = 14, kind_column = 11;

    xref_lines(const xref_table& table, console_output& out) : table_(table), out_(out) {}

    void put(std::string_view text) { out_.put(text); }
    void padded(std::string_view text, std::size_t width) {
        put(text);
        put(" ");
        if (text.size() + 1 < width) out_.blanks(width - text.size() - 1);
    }
    void name(const module_name& n) { padded(printable_name(n.view()), name_column); }
    void place(const xref_module& m) {
        out_.put_file_text(table_.paths()[m.file]);
        put(" at byte ");
        put(int_text(m.entry_start).view());
    }
    // "NAME  KIND  PATH at byte N" and the line's end.
    void module_line(std::uint32_t module) {
        const xref_module& m = table_.modules()[module];
        name(m.name);
        padded(kind_text(m.work), kind_column);
        place(m);
        put("\n");
    }
    void count(std::size_t n, std::string_view one, std::string_view many) {
        put(int_text(static_cast<std::int64_t>(n)).view());
        put(" ");
        put(n == 1 ? one : many);
    }

  private:
    const xref_table& table_;
    console_output& out_;
};
