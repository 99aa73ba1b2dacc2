/*
 * Reads a saved catalog back into saved_modules in a single pass, without holding the document.
 * looks_like_document() peeks at the first byte that is not blank and rewinds;
 * read_saved_catalog() runs RapidJSON's reader over file_stream, which feeds it the file piece by
 * piece, and catalog_handler receives the events. The handler keeps a stack of places to know what
 * an event belongs to, builds nested field values on a second stack and adds each module when its
 * object closes. Modules may already have been added when a later error turns up, so the result
 * counts only if no text is returned.
 */
#include "diff/saved_catalog.hpp"

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "catalog/catalog_fields.hpp"

namespace {
constexpr std::string_view catalog_format = "rizizazi-catalog";
constexpr int first_version = 1, last_version = 2;

bool blank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The file's bytes as RapidJSON's input stream, a buffer at a time.
class file_stream {
  public:
    using Ch = char;
    file_stream(host_context& host, raw_file& file) : host_(host), file_(file) {}
    // The NUL given at the end of the data or after a failed read is what RapidJSON takes for the
    // end of the stream; failed() tells the two apart.
    Ch Peek() {
        if (next_ == piece_.size() && !refill()) return '\0';
        return static_cast<Ch>(piece_[next_]);
    }
    Ch Take() {
        Ch c = Peek();
        if (next_ < piece_.size()) {
            ++next_;
            ++taken_;
        }
        return c;
    }
    std::size_t Tell() const { return taken_; }
    bool failed() const { return failed_; }
    // Not for reading; RapidJSON asks for them only of streams it writes in place.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

  private:
    // A failed read is final: later calls return false without touching the file again. The piece
    // is dropped too, so nothing from it is parsed after the error.
    bool refill() {
        if (failed_) return false;
        piece_ = file_.read_span(host_, raw_file::buffer_size);
        next_ = 0;
        if (host_.pending.is_set()) {
            failed_ = true;
            piece_ = {};
        }
        return !piece_.empty();
    }
    host_context& host_;
    raw_file& file_;
    std::span<const unsigned char> piece_;
    std::size_t next_ = 0, taken_ = 0;
    bool failed_ = false;
};

// The place of a module member among the catalog's, for the members a saved module carries.
std::optional<std::uint8_t> member_place(std::string_view name) {
    constexpr auto members = json_members<field_record::module>();
    static_assert(members.size() <= saved_modules::max_fields);
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i]->name == name) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// A name as the catalog shows it, each code point a byte, back to its bytes.
std::optional<std::string> name_bytes(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Only code points up to U+00FF can stand for a byte, and in UTF-8 those above 7F
            // start with C2 or C3. So C3 84 becomes 03 << 6 | 04 = C4, while C4 80 (U+0100) is
            // refused, as is a lead byte with nothing after it.
            if ((c & 0xFE) != 0xC2 || i + 1 == text.size()) return std::nullopt;
            auto next = static_cast<unsigned char>(text[++i]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = static_cast<unsigned char>((c & 0x1F) << 6 | (next & 0x3F));
        }
        if (c == '#' || bytes.size() == 12) return std::nullopt;
        bytes += static_cast<char>(c);
    }
    return bytes;
}

// The SAX events of the document, by where they stand: the top object, its file list, the file,
// its module list, a module, a value being built for a module field, or a value passed over.
class catalog_handler {
  public:
    explicit catalog_handler(saved_modules& into) : into_(into) {}

    bool Null() { return scalar(field_value::null()); }
    bool Bool(bool b) { return scalar(field_value::boolean(b)); }
    bool Int(int n) { return scalar(field_value::integer(n)); }
    bool Uint(unsigned n) { return scalar(field_value::integer(n)); }
    bool Int64(std::int64_t n) { return scalar(field_value::integer(n)); }
    bool Uint64(std::uint64_t n) {
        // RapidJSON reports positive numbers beyond 32 bits here, so 2^63 - 1 still fits and 2^63
        // is refused rather than turned into a negative value.
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return fail("a number out of range");
        return scalar(field_value::integer(static_cast<std::int64_t>(n)));
    }
    bool Double(double) { return scalar_other("a number that is not an integer"); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return true; }
    bool String(const char* s, rapidjson::SizeType length, bool) {
        return scalar(field_value::string(std::string_view(s, length)));
    }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        key_.assign(s, length);
        return true;
    }
    bool StartObject() { return open(true); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(false); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    // After the whole document: what it lacks, if anything.
    std::optional<std::string> verdict() const {
        if (!error_.empty()) return error_;
        if (format_ != catalog_format) return std::string("not a rizizazi-catalog document");
        // Reached only with no file at all or exactly one, as open() stops the parse at the
        // second.
        if (!version_) return std::string("a catalog without a version");
        if (files_ != 1)
            return "a catalog of " + std::to_string(files_) + " files, not of exactly one";
        if (file_error_) return std::string("its file was not read whole when it was saved");
        return std::nullopt;
    }
    // Set when the handler stopped the reading itself.
    bool stopped() const { return !error_.empty(); }

  private:
    enum class place : std::uint8_t { top, root, files, file, modules, module, build, skip };

    // The first error is the one kept, and the false returned makes RapidJSON end the parse.
    bool fail(std::string text) {
        if (error_.empty()) error_ = std::move(text);
        return false;
    }
    // Fatal where the value would be kept as a module field; elsewhere it goes on as null, so a
    // fraction in a member that is passed over does not stop the reading.
    bool scalar_other(const char* why) {
        if (at() == place::build || (at() == place::module && member_place(key_))) return fail(why);
        return scalar(field_value::null());
    }
    place at() const { return places_.empty() ? place::top : places_.back(); }

    bool scalar(field_value v) {
        switch (at()) {
        case place::top:
            return fail("not a JSON object");
        case place::root:
            return root_member(v);
        case place::file:
            if (key_ == "error" && !v.is_null()) file_error_ = true;
            if (key_ == "trailing_bytes" && v.what == field_value::kind::integer)
                into_.set_trailing_bytes(v.number);
            return true;
        case place::module:
            return module_member(std::move(v));
        case place::build:
            attach(std::move(v));
            return true;
        case place::files:
            return fail("a file that is not an object");
        case place::modules:
            return fail("a module that is not an object");
        case place::skip:
            return true;
        }
        return true;
    }
    bool root_member(const field_value& v) {
        // Checked as soon as it is read, so that a foreign document ends the parse early; a
        // missing format is left to verdict().
        if (key_ == "format") {
            format_ = v.text;
            if (v.what != field_value::kind::text || format_ != catalog_format)
                return fail("not a rizizazi-catalog document");
        } else if (key_ == "version") {
            if (v.what != field_value::kind::integer || v.number < first_version ||
                v.number > last_version)
                return fail("a catalog of a version other than 1 or 2");
            version_ = static_cast<int>(v.number);
        }
        return true;
    }
    bool module_member(field_value v) {
        // Returns before the field list below, so the start is kept only as the module's place and
        // not as a field.
        if (key_ == "entry_start") {
            if (v.what != field_value::kind::integer) return fail("an entry_start not a number");
            module_.entry_start = v.number;
            has_start_ = true;
            return true;
        }
        if (key_ == "name") {
            has_name_ = true;
            // null marks a SUM entry. has_name_ is kept apart from this because a null name counts
            // as given, while a missing one makes close() refuse the module.
            module_.sum = v.is_null();
            if (!module_.sum) {
                std::optional<std::string> bytes =
                    v.what == field_value::kind::text ? name_bytes(v.text) : std::nullopt;
                if (!bytes) return fail("a module name that no module can have");
                module_.name = *bytes;
            }
        }
        if (std::optional<std::uint8_t> p = member_place(key_); p && key_ != "nr")
            module_.fields.emplace_back(*p, std::move(v));
        return true;
    }
    // A list takes the value alone, a record takes it under key_, so key_ must hold that member's
    // name on entry. The name goes through keep_name() because the next Key() overwrites key_.
    void attach(field_value v) {
        field_value& parent = building_.back();
        if (parent.what == field_value::kind::list)
            parent.items.push_back(std::move(v));
        else
            parent.members.emplace_back(into_.keep_name(key_), std::move(v));
    }

    bool open(bool object) {
        switch (at()) {
        case place::top:
            if (!object) return fail("not a JSON object");
            places_.push_back(place::root);
            return true;
        case place::root:
            // A member that is not wanted is pushed as skip rather than ignored, so that its
            // closing event pops its own entry.
            places_.push_back(key_ == "files" && !object ? place::files : place::skip);
            return true;
        case place::files:
            if (!object) return fail("a file that is not an object");
            if (++files_ > 1) return fail("a catalog of more than one file, not of exactly one");
            places_.push_back(place::file);
            return true;
        case place::file:
            if (key_ == "error" && object) file_error_ = true;
            places_.push_back(key_ == "modules" && !object ? place::modules : place::skip);
            return true;
        case place::modules:
            if (!object) return fail("a module that is not an object");
            // Start afresh, or fields of the module before would carry over into this one.
            module_ = {};
            has_start_ = has_name_ = false;
            places_.push_back(place::module);
            return true;
        case place::module:
            // A nested entry_start is passed over, which leaves has_start_ false, so close()
            // refuses the module.
            field_ = key_ != "nr" && key_ != "entry_start" ? member_place(key_) : std::nullopt;
            if (!field_) {
                places_.push_back(place::skip);
                return true;
            }
            building_.push_back(object ? field_value::record() : field_value::list());
            places_.push_back(place::build);
            return true;
        case place::build:
            // Keys inside the nested value overwrite key_, so the one it belongs under is put
            // aside; within a list an empty one is put aside, to keep pushes and pops paired.
            building_.back().what == field_value::kind::record ? pending_keys_.push_back(key_)
                                                               : pending_keys_.push_back({});
            building_.push_back(object ? field_value::record() : field_value::list());
            places_.push_back(place::build);
            return true;
        case place::skip:
            places_.push_back(place::skip);
            return true;
        }
        return true;
    }
    bool close() {
        place was = at();
        places_.pop_back();
        if (was == place::module) {
            if (!has_start_ || !has_name_) return fail("a module without its name or entry_start");
            into_.add(module_);
        } else if (was == place::build) {
            field_value done = std::move(building_.back());
            building_.pop_back();
            // The outermost value goes to the module under field_, an inner one to its parent.
            // With {"a":{"b":1}} as the field's value, closing the inner object brings back the
            // key a and attaches {"b":1} under it; closing the outer one finishes the field.
            if (building_.empty()) {
                module_.fields.emplace_back(*field_, std::move(done));
            } else {
                key_ = pending_keys_.back();
                pending_keys_.pop_back();
                attach(std::move(done));
            }
        }
        return true;
    }

    saved_modules& into_;
    std::vector<place> places_;
    std::string key_;
    std::string format_;
    std::optional<int> version_;
    int files_ = 0;
    bool file_error_ = false;
    saved_module module_;
    bool has_start_ = false, has_name_ = false;
    std::optional<std::uint8_t> field_;
    // The values still open, outermost first; empty unless a module field is being built.
    std::vector<field_value> building_;
    // One key for each value in building_ except the outermost.
    std::vector<std::string> pending_keys_;
    std::string error_;
};
} // namespace

bool looks_like_document(host_context& host, raw_file& file) {
    bool found = false, document = false;
    while (!found) {
        std::span<const unsigned char> piece = file.read_span(host, raw_file::buffer_size);
        if (piece.empty()) break;
        for (unsigned char c : piece) {
            if (blank(c)) continue;
            found = true;
            document = c == '{';
            break;
        }
    }
    // Errors met while looking or rewinding are cleared, so none is left pending for the caller.
    host.pending.take();
    file.seek(host, 0);
    host.pending.take();
    return document;
}

std::optional<std::string> read_saved_catalog(host_context& host, raw_file& file,
                                              saved_modules& into) {
    file_stream stream(host, file);
    catalog_handler handler(into);
    rapidjson::Reader reader;
    // The iterative parser keeps its nesting state on the heap instead of in recursive calls, so
    // its use of the call stack does not grow with the document's depth.
    rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(
            stream, handler);
    // The order of these checks matters: to the parser a failed read looks like a document cut
    // short, and a stop by the handler like a parse error, so both causes are asked for before the
    // parser's own code.
    if (stream.failed()) {
        host.pending.take();
        return "read failed at byte " + std::to_string(stream.Tell());
    }
    if (handler.stopped()) return handler.verdict();
    if (result.IsError()) {
        if (result.Code() == rapidjson::kParseErrorDocumentRootNotSingular)
            return "more than one JSON value (a JSON Lines stream is no saved catalog)";
        return std::string("not valid JSON at byte ") + std::to_string(result.Offset()) + ": " +
               rapidjson::GetParseError_En(result.Code());
    }
    return handler.verdict();
}
