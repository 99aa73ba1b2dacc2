#include "catalog/json_lines.hpp"

#include "catalog/field_texts.hpp"
#include "catalog/json_document.hpp"
#include "catalog/json_records.hpp"
#include "text/format.hpp"

#include <cstdint>
#include <string>

namespace {
// One object per line: a file record before the file's modules, a module record per module, and
// an error record where the file has one. Every record after the file's names the file's path. The
// last line is the end record, written only when every file given has been tried: a stream without
// it was cut.
class json_lines final : public catalog_writer {
  public:
    explicit json_lines(console_output& out) : out_(out), stream_(out), w_(stream_.buffer()) {}

    void file(const catalog_file& f) override {
        // The file's path as a JSON string, escaped once for all the records that name it.
        ++files_;
        path_json_ = json_string(f.path_utf8.utf8);
        module_head_ = "{\"record\":\"module\",\"path\":";
        module_head_ += path_json_;
        module_head_ += ",\"nr\":";
        start("file");
        write_file_members(w_, f);
        finish();
    }
    // The most common record, laid out straight into standard output's buffer.
    void module(const catalog_file&, const catalog_module& m) override {
        ++modules_;
        out_.put(module_head_);
        out_.put_laid_out(24, [&](char* at) { return put_unsigned(at, m.nr); });
        put_module_members(console_, m);
        out_.put(std::string_view("}\n", 2));
    }
    void file_end(const catalog_file& f, const std::optional<catalog_error>& error) override {
        // A file read whole closes with no record of its own: the stream keeps the shape its
        // readers know (file, modules, error), and what is known only at the end of a file
        // (the bytes behind its end mark) is in the JSON document and the typed tables.
        if (!error) return;
        complete_ = false;
        start("error");
        write_path(f);
        write_error_members(w_, *error);
        finish();
    }

    catalog_tally tally() const override { return {files_, modules_, complete_}; }
    void absorb(const catalog_tally& part) override {
        files_ += part.files;
        modules_ += part.modules;
        complete_ = complete_ && part.complete;
    }

    void end() override {
        start("end");
        w_.fixed_key("format");
        w_.String("rizizazi-catalog");
        w_.fixed_key("version");
        w_.Int(catalog_version);
        w_.fixed_key("files");
        w_.Uint64(files_);
        w_.fixed_key("modules");
        w_.Uint64(modules_);
        w_.fixed_key("complete");
        w_.Bool(complete_);
        finish();
    }

  private:
    template <std::size_t size> void start(const char (&record)[size]) {
        w_.Reset(stream_.buffer());
        w_.StartObject();
        w_.fixed_key("record");
        w_.String(record, static_cast<rapidjson::SizeType>(size - 1));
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

    // Room for a piece of a record in standard output's buffer; none while an I/O code is pending.
    class console_room final : public piece_room {
      public:
        explicit console_room(console_output& out) : out_(out) {}
        char* open(std::size_t bound) override { return start_ = out_.reserve(bound); }
        void close(char* end) override { out_.commit(static_cast<std::size_t>(end - start_)); }

      private:
        console_output& out_;
        char* start_ = nullptr;
    };

    console_output& out_;
    console_room console_{out_};
    record_buffer stream_;
    json_writer w_;
    std::string path_json_;
    std::string module_head_; // a module record up to its number
    std::uint64_t files_ = 0, modules_ = 0;
    bool complete_ = true; // every file so far read whole
};
} // namespace

std::unique_ptr<catalog_writer> make_json_lines(console_output& out) {
    return std::make_unique<json_lines>(out);
}
