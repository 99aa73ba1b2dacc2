#pragma once
#include <cstddef>
#include <string>

#include "catalog/catalog_writer.hpp"
#include "catalog/field_texts.hpp"
#include "host/console.hpp"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string_view>

// The catalog's records through RapidJSON's writer, which escapes every string; the JSON document
// and JSON Lines share them.

// UTF-8 as JSON carries it to every reader, with DEL and the C1 controls (U+0080 to U+009F) written
// as \u escapes, as the writer writes the C0 controls: a name's bytes 127 to 159 then never reach a
// terminal that shows the document as controls that act.
struct json_text_encoding : rapidjson::UTF8<char> {
    template <typename OutputStream> static void Encode(OutputStream& os, unsigned codepoint) {
        os.Reserve(6);
        EncodeUnsafe(os, codepoint);
    }
    template <typename OutputStream>
    static void EncodeUnsafe(OutputStream& os, unsigned codepoint) {
        if (codepoint != 0x7F && (codepoint < 0x80 || codepoint >= 0xA0))
            return rapidjson::UTF8<char>::EncodeUnsafe(os, codepoint);
        constexpr char digits[] = "0123456789ABCDEF";
        for (char c : {'\\', 'u', '0', '0', digits[codepoint >> 4], digits[codepoint & 15]})
            rapidjson::PutUnsafe(os, c);
    }
};
using json_text_writer =
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, json_text_encoding>;

// The writer's output: one record at a time in RapidJSON's own buffer, where its fast path writes,
// then handed on to standard output whole.
class record_buffer {
  public:
    explicit record_buffer(console_output& out) : out_(out) {}
    rapidjson::StringBuffer& buffer() { return buffer_; }
    void put(char c) { buffer_.Put(c); }
    void flush() {
        out_.put(std::string_view(buffer_.GetString(), buffer_.GetSize()));
        buffer_.Clear();
    }

  private:
    console_output& out_;
    rapidjson::StringBuffer buffer_;
};

// Where a record laid out in pieces goes: `open` gives room for at most `bound` bytes (nullptr
// when the piece is to be dropped), `close` takes the end of what was written into it. A piece is
// never larger than a few kilobytes.
class piece_room {
  public:
    virtual char* open(std::size_t bound) = 0;
    virtual void close(char* end) = 0;

  protected:
    ~piece_room() = default;
};

// RapidJSON's writer, through its public interface, with the few steps the catalog adds: names
// as the catalog shows them, and values and members laid out whole by the caller.
class json_writer final : public json_text_writer, public piece_room {
  public:
    explicit json_writer(rapidjson::StringBuffer& buffer) : Writer(buffer), buffer_(&buffer) {}
    // Starts a new document, written to `buffer`.
    void Reset(rapidjson::StringBuffer& buffer) {
        Writer::Reset(buffer);
        buffer_ = &buffer;
    }
    // A string, escaped as JSON needs it.
    void text(std::string_view value) {
        String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    // A name's bytes with each byte as the code point of the same number, as the catalog shows
    // names; a name of ASCII bytes alone is that text already.
    void name(std::string_view bytes) {
        if (ascii_only(bytes))
            text(bytes);
        else
            text(byte_text(bytes));
    }
    // A value laid out whole by the caller (names and numbers only, nothing to escape), copied in
    // one piece behind what the writer puts before a value.
    void raw_value(std::string_view json, rapidjson::Type type) {
        RawValue(json.data(), json.size(), type);
    }
    // Room in the writer's buffer for members laid out whole by the caller (each with its leading
    // comma), behind a member that the writer wrote: they leave the writer's count of the
    // object's items even, so the next member gets its comma as usual.
    char* open(std::size_t bound) override {
        piece_bound_ = bound;
        piece_start_ = buffer_->Push(bound);
        return piece_start_;
    }
    void close(char* end) override {
        buffer_->Pop(piece_bound_ - static_cast<std::size_t>(end - piece_start_));
    }
    // A member name, its length known when the code is compiled.
    template <std::size_t size> void fixed_key(const char (&name)[size]) {
        Key(name, static_cast<rapidjson::SizeType>(size - 1));
    }

  private:
    rapidjson::StringBuffer* buffer_;
    std::size_t piece_bound_ = 0;
    char* piece_start_ = nullptr;
};

// The head of a document of the tool's own, {"format": FORMAT, "version": VERSION, with the
// object left open for the document's other members.
inline void open_document(json_writer& w, const char* format, int version) {
    w.StartObject();
    w.Key("format");
    w.String(format);
    w.Key("version");
    w.Int(version);
}
// Closes the document's outermost object and sends what is left of it with its line end.
inline void close_document(json_writer& w, record_buffer& stream) {
    w.EndObject();
    stream.put('\n');
    stream.flush();
}

// A text as a JSON string, quotes and all, escaped as the writer escapes every string: for a text
// laid out once and copied into many records.
std::string json_string(std::string_view text);

// A file's path as every JSON object that names the file shows it: as UTF-8 (invalid bytes as
// U+FFFD) and, where it is not valid UTF-8, its bytes in hex, so that two such names stay apart.
struct json_path {
    std::string utf8;
    std::string hex; // empty when the path is valid UTF-8
};
json_path json_path_of(std::string_view bytes);
// The members "path" and, where the path is not valid UTF-8, "path_hex".
void write_path_members(json_writer& w, const json_path& path);
// The same members laid out whole, without a leading comma: for objects laid out in one piece.
std::string path_members_json(const json_path& path);

// The members of a file record: path, path_hex, kind, bytes, modified, digest.
void write_file_members(json_writer& w, const catalog_file& f);
// The members of a file known once its walk has ended: trailing_bytes.
void write_file_end_members(json_writer& w, const catalog_file& f);
// The members of a module record, nr to raw.
void write_module_members(json_writer& w, const catalog_module& m);
// The members of a module record behind nr, entry_start to raw, each with its leading comma.
void put_module_members(piece_room& room, const catalog_module& m);
// The members of an error: code, reason, message, position, entry_start, nr.
void write_error_members(json_writer& w, const catalog_error& e);
