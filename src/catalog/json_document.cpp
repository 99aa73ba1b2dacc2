#include "catalog/json_document.hpp"

#include "catalog/json_records.hpp"

namespace {
// One document for the whole run, {"format", "version", "files": [...]}, written as the files are
// read: a file's object is opened before its first module and closed behind what is known of the
// file once it has been walked, and its error.
class json_document final : public catalog_writer {
  public:
    explicit json_document(console_output& out) : stream_(out), w_(stream_.buffer()) {}
    // The files' objects alone, without the document around them: each begins with the comma
    // that parts it from the one before, but for the first of the document.
    json_document(console_output& out, bool first)
        : stream_(out), w_(stream_.buffer()), part_(true), first_(first) {}

    void begin() override {
        open_document(w_, "rizizazi-catalog", catalog_version);
        w_.Key("files");
        w_.StartArray();
        // Out at once: the files' parts may be written behind it by writers of their own.
        stream_.flush();
    }
    void file(const catalog_file& f) override {
        if (part_) {
            if (!first_) stream_.put(',');
            first_ = false;
            w_.Reset(stream_.buffer());
        }
        w_.StartObject();
        write_file_members(w_, f);
        w_.Key("modules");
        w_.StartArray();
    }
    void module(const catalog_file&, const catalog_module& m) override {
        w_.StartObject();
        write_module_members(w_, m);
        w_.EndObject();
        stream_.flush();
    }
    void file_end(const catalog_file& f, const std::optional<catalog_error>& error) override {
        w_.EndArray();
        write_file_end_members(w_, f);
        w_.Key("error");
        if (error) {
            w_.StartObject();
            write_error_members(w_, *error);
            w_.EndObject();
        } else {
            w_.Null();
        }
        w_.EndObject();
        stream_.flush();
    }
    void end() override {
        w_.EndArray();
        close_document(w_, stream_);
    }

  private:
    record_buffer stream_;
    json_writer w_;
    bool part_ = false;
    bool first_ = true;
};
} // namespace

std::unique_ptr<catalog_writer> make_json_document(console_output& out) {
    return std::make_unique<json_document>(out);
}

std::unique_ptr<catalog_writer> make_json_document_part(console_output& out, bool first) {
    return std::make_unique<json_document>(out, first);
}
