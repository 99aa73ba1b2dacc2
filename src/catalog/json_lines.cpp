#include "catalog/json_lines.hpp"

#include "catalog/field_texts.hpp"
#include "catalog/json_records.hpp"

#include <string>

namespace {
// One object per line: a file record before the file's modules, a module record per module, an
// error record where the file has one. Every record after the file's names the file's path.
class json_lines final : public catalog_writer {
  public:
    explicit json_lines(console_output& out) : stream_(out), w_(stream_.buffer()) {}

    void file(const catalog_file& f) override {
        escape_path(f);
        start("file");
        write_file_members(w_, f);
        finish();
    }
    void module(const catalog_file& f, const catalog_module& m) override {
        start("module");
        write_path(f);
        write_module_members(w_, m);
        finish();
    }
    void file_end(const catalog_file& f, const std::optional<catalog_error>& error) override {
        if (!error) return;
        start("error");
        write_path(f);
        write_error_members(w_, *error);
        finish();
    }

  private:
    template <std::size_t size> void start(const char (&record)[size]) {
        w_.Reset(stream_.buffer());
        w_.StartObject();
        w_.fixed_key("record");
        w_.plain_string(std::string_view(record, size - 1));
    }
    // The file's path as a JSON string, escaped once for all the records that name it.
    void escape_path(const catalog_file& f) {
        rapidjson::StringBuffer escaped;
        json_writer writer(escaped);
        writer.text(f.path_utf8.utf8);
        path_json_.assign(escaped.GetString(), escaped.GetSize());
    }
    void write_path(const catalog_file&) {
        w_.fixed_key("path");
        w_.raw_value(path_json_, rapidjson::kStringType);
    }
    void finish() {
        w_.EndObject();
        stream_.put('\n');
        stream_.flush();
    }

    record_buffer stream_;
    json_writer w_;
    std::string path_json_;
};
} // namespace

std::unique_ptr<catalog_writer> make_json_lines(console_output& out) {
    return std::make_unique<json_lines>(out);
}
