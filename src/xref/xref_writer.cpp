#include "xref/xref_writer.hpp"

#include "xref/xref_formats.hpp"

namespace {
class collecting_writer final : public xref_writer {
  public:
    collecting_writer(xref_format format, console_output& out) : format_(format), out_(out) {}

    void file(const catalog_file& f) override { file_ = table_.add_file(f.path); }
    void module(const catalog_file&, const catalog_module& m) override {
        table_.add_module(file_, m);
    }
    // An error with no position is a file that was never opened: a read failure has a place.
    void file_end(const catalog_file&, const std::optional<catalog_error>& error) override {
        if (error && !error->position) table_.mark_unopened(file_);
    }
    void end() override {
        table_.finish();
        switch (format_) {
        case xref_format::text:
            write_xref_text(table_, out_);
            break;
        case xref_format::json:
            write_xref_json(table_, out_);
            break;
        case xref_format::dot:
            write_xref_dot(table_, out_);
            break;
        case xref_format::html:
            write_xref_html(table_, out_);
            break;
        }
        out_.flush();
        finished_ = true;
    }
    bool any_unresolved() const override { return finished_ && table_.unresolved_count() > 0; }

  private:
    xref_format format_;
    console_output& out_;
    xref_table table_;
    std::uint32_t file_ = 0;
    bool finished_ = false;
};
} // namespace

std::unique_ptr<xref_writer> make_xref_writer(xref_format format, console_output& out) {
    return std::make_unique<collecting_writer>(format, out);
}
