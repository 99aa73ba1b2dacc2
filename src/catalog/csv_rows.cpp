#include "catalog/csv_rows.hpp"

#include <string>

#include "catalog/field_texts.hpp"
#include "library/module_kind.hpp"
#include "text/format.hpp"

namespace {
constexpr std::string_view header =
    "path,nr,entry_start,kind,name,source,object,version,compiler,release,size,nparams,"
    "externals,tail_count,code_digest\r\n";

// One row as RFC 4180 writes it: a field is quoted, with its quotes doubled, when it holds a comma,
// a quote or a line break; an empty field stands for a value that does not apply.
class csv_row {
  public:
    void clear() {
        text_.clear();
        fields_ = 0;
    }
    void field(std::string_view value) {
        if (fields_++ > 0) text_ += ',';
        bool plain = true;
        for (char c : value)
            plain = plain && c != ',' && c != '"' && c != '\r' && c != '\n';
        if (plain) {
            text_.append(value);
            return;
        }
        text_ += '"';
        for (char c : value) {
            if (c == '"') text_ += '"';
            text_ += c;
        }
        text_ += '"';
    }
    void number(std::int64_t n) { field(int_text(n).view()); }
    void optional(const std::optional<field_text>& value) {
        field(value ? value->view() : std::string_view{});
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
    explicit csv_rows(console_output& out) : out_(out) {}

    void begin() override { out_.put(header); }
    void file(const catalog_file&) override {}
    void module(const catalog_file& f, const catalog_module& m) override {
        const module_descriptor& d = m.entry.d;
        bool named = d.work != work_sum;
        row_.clear();
        row_.field(f.path_utf8.utf8);
        row_.field(unsigned_text(m.nr));
        row_.number(m.entry.entry_start);
        std::string_view kind = kind_name(d.work);
        row_.field(kind.empty() ? std::string_view(int_text(d.work)) : kind);
        row_.field(named ? byte_text(name_text(d.name)) : std::string());
        row_.optional(named ? stamp_text(d.source_date, d.source_time) : std::nullopt);
        row_.optional(d.work == work_data ? stamp_text(d.entry_aux, d.entry)
                                          : stamp_text(m.stamp.object_date, m.stamp.object_time));
        row_.field(named ? point_number_text(d.version_major, d.version_minor).view() : "");
        row_.field(named ? compiler_name(d.compiler_id) : "");
        row_.field(named ? point_number_text(d.release_major, d.release_minor).view() : "");
        row_.number(d.des_length + code_length_of(d));
        row_.field(named ? unsigned_text(d.nparams).view() : "");
        row_.field(m.library ? unsigned_text(m.externals.size()).view() : "");
        row_.field(m.library ? unsigned_text(m.tail_count).view() : "");
        row_.field(digest_text(m.code_digest));
        out_.put(row_.line());
    }
    void file_end(const catalog_file&, const std::optional<catalog_error>&) override {}

  private:
    console_output& out_;
    csv_row row_;
};
} // namespace

std::unique_ptr<catalog_writer> make_csv_rows(console_output& out) {
    return std::make_unique<csv_rows>(out);
}
