#include "catalog/csv_rows.hpp"

#include <string>

#include "catalog/catalog_fields.hpp"
#include "catalog/flat_values.hpp"

namespace {
constexpr auto columns = flat_columns();

// The header row: the names of the field table's flat columns.
std::string header_line() {
    std::string header;
    for (const catalog_field* column : columns) {
        if (!header.empty()) header += ',';
        header += column->name;
    }
    return header + "\r\n";
}

// Whether a spreadsheet would take a text cell beginning so as a formula (or, for a tab or a
// carriage return, strip what hides one behind it).
bool looks_like_formula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// One row as RFC 4180 writes it: a field is quoted, with its quotes doubled, when it holds a comma,
// a quote or a line break; an empty field stands for a value that does not apply. A text that
// would be a formula gets a leading quote inside its quotes, which a spreadsheet shows as text.
class csv_row {
  public:
    void clear() {
        text_.clear();
        fields_ = 0;
    }
    void field(std::string_view value, bool guarded) {
        if (fields_++ > 0) text_ += ',';
        bool plain = !guarded;
        for (char c : value)
            plain = plain && c != ',' && c != '"' && c != '\r' && c != '\n';
        if (plain) {
            text_.append(value);
            return;
        }
        text_ += '"';
        if (guarded) text_ += '\'';
        for (char c : value) {
            if (c == '"') text_ += '"';
            text_ += c;
        }
        text_ += '"';
    }
    std::string_view line() {
        text_ += "\r\n";
        return text_;
    }

  private:
    std::string text_;
    int fields_ = 0;
};

// One row per module; a file's error is told on standard error and by the exit status.
class csv_rows final : public catalog_writer {
  public:
    csv_rows(console_output& out, bool raw) : out_(out), raw_(raw) {}

    void begin() override { out_.put(header_line()); }
    void file(const catalog_file&) override {}
    // A value that does not apply is an empty field.
    void module(const catalog_file& f, const catalog_module& m) override {
        row_.clear();
        for (const catalog_field* column : columns) {
            field_value value = column->decode_flat(f, m);
            std::string_view text = flat_text(value, text_);
            bool guarded =
                !raw_ && value.what == field_value::kind::text && looks_like_formula(text);
            row_.field(shown_file_text(text, out_.file_text_filter(), shown_), guarded);
        }
        out_.put(row_.line());
    }
    void file_end(const catalog_file&, const std::optional<catalog_error>&) override {}

  private:
    console_output& out_;
    bool raw_;
    csv_row row_;
    std::string text_, shown_;
};
} // namespace

std::unique_ptr<catalog_writer> make_csv_rows(console_output& out, bool raw) {
    return std::make_unique<csv_rows>(out, raw);
}
