#include "catalog/tsv_rows.hpp"

#include <string>

#include "catalog/catalog_fields.hpp"
#include "catalog/flat_values.hpp"

namespace {
constexpr auto columns = flat_columns();

// A value's text with the bytes that would end its field or its row, and the backslash that
// escapes them, written as COPY reads them back.
void put_escaped(std::string& into, std::string_view text) {
    constexpr std::string_view special("\t\n\r\\", 4);
    for (std::size_t at = text.find_first_of(special); at != std::string_view::npos;
         at = text.find_first_of(special)) {
        into.append(text.substr(0, at));
        char c = text[at];
        into += '\\';
        into += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        text.remove_prefix(at + 1);
    }
    into.append(text);
}

// One row per module; a file's error is told on standard error and by the exit status.
class tsv_rows final : public catalog_writer {
  public:
    explicit tsv_rows(console_output& out) : out_(out) {}

    void begin() override {
        std::string header;
        for (const catalog_field* column : columns) {
            if (!header.empty()) header += '\t';
            header += column->name;
        }
        header += '\n';
        out_.put(header);
    }
    void file(const catalog_file&) override {}
    void module(const catalog_file& f, const catalog_module& m) override {
        row_.clear();
        bool first = true;
        for (const catalog_field* column : columns) {
            if (!first) row_ += '\t';
            first = false;
            field_value value = column->decode_flat(f, m);
            if (value.is_null()) {
                row_ += "\\N";
                continue;
            }
            put_escaped(row_,
                        shown_file_text(flat_text(value, text_), out_.file_text_filter(), shown_));
        }
        row_ += '\n';
        out_.put(row_);
    }
    void file_end(const catalog_file&, const std::optional<catalog_error>&) override {}

  private:
    console_output& out_;
    std::string row_, text_, shown_;
};
} // namespace

std::unique_ptr<catalog_writer> make_tsv_writer(console_output& out) {
    return std::make_unique<tsv_rows>(out);
}
