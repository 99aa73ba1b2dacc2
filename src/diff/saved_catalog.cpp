/*
 * Reads a saved catalog from its JSON in one pass, and either fills a saved_modules or gives the
 * reason why it cannot be used. RapidJSON draws characters from file_stream and sends its events
 * to catalog_handler, which decides by the innermost open place and the last key what each value
 * means. A module member's value is packed into value_, end_member appends it to module_, and the
 * closing of the module's object hands module_ over. What depends on the whole document, such as
 * members missing for its version, waits for verdict(). looks_like_document answers beforehand
 * whether the text starts like such a document, and rewinds the file.
 */
#include "diff/saved_catalog.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "catalog/catalog_fields.hpp"
#include "diff/packed_values.hpp"

namespace {
constexpr std::string_view catalog_format = "rizizazi-catalog";
// The message in root_member spells these two numbers out, so it has to change along with them.
constexpr int first_version = 1, last_version = 2;

bool blank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// UTF-8's byte order mark, which some editors put in front of a text they save.
constexpr std::array<unsigned char, 3> bom = {0xEF, 0xBB, 0xBF};
bool starts_with_bom(std::span<const unsigned char> bytes) {
    // The size is tested first, as the comparison would otherwise read past a piece shorter than
    // the mark.
    return bytes.size() >= bom.size() && std::equal(bom.begin(), bom.end(), bytes.begin());
}

// The file's bytes as RapidJSON's input stream, a buffer at a time.
class file_stream {
  public:
    using Ch = char;
    file_stream(host_context& host, raw_file& file) : host_(host), file_(file) {}
    Ch Peek() {
        // A zero character is how RapidJSON learns of the end of its input. A failed read gives
        // the same, which is why failed() has to be asked separately.
        if (next_ == piece_.size() && !refill()) return '\0';
        return static_cast<Ch>(piece_[next_]);
    }
    Ch Take() {
        // Peek fetches the next piece where one is needed. At the end nothing is counted, so
        // Tell() stays at the number of bytes read.
        Ch c = Peek();
        if (next_ < piece_.size()) {
            ++next_;
            ++taken_;
        }
        return c;
    }
    // Includes a byte order mark passed over in front, so positions in messages are those of the
    // file, not of the text behind the mark.
    std::size_t Tell() const { return taken_; }
    bool failed() const { return failed_; }
    // Not for reading; RapidJSON asks for them only of streams it writes in place.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

  private:
    bool refill() {
        // After a failure no further read is tried, and the input stays ended.
        if (failed_) return false;
        piece_ = file_.read_span(host_, raw_file::buffer_size);
        next_ = 0;
        // The error is left pending here; read_saved_catalog takes it once the parser has
        // returned.
        if (host_.pending.is_set()) {
            failed_ = true;
            piece_ = {};
        }
        // A byte order mark in front of the document is no part of it.
        if (taken_ == 0 && starts_with_bom(piece_)) next_ = taken_ = bom.size();
        return next_ < piece_.size();
    }
    host_context& host_;
    raw_file& file_;
    std::span<const unsigned char> piece_;
    std::size_t next_ = 0, taken_ = 0;
    bool failed_ = false;
};

constexpr auto module_members = json_members<field_record::module>();
// missing_at_ has max_module_members entries and is indexed by the places in this table.
static_assert(module_members.size() <= max_module_members);

// The place of a module member among the catalog's.
std::optional<std::uint8_t> member_place(std::string_view name) {
    // The place found is used twice: as the bit of the member in seen_, and as the byte that goes
    // before its packed value in module_.members.
    for (std::size_t i = 0; i < module_members.size(); ++i)
        if (module_members[i]->name == name) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// The members of a file object: those of the catalog's table, then the two it holds whole.
constexpr std::size_t file_member_count =
    fields_in(field_record::file, in_json) + fields_in(field_record::file, in_json_end) + 2;
constexpr std::array<std::string_view, file_member_count> file_member_names() {
    std::array<std::string_view, file_member_count> names{};
    std::size_t at = 0;
    // This filter has to agree with file_member_count. A name too many would write past the array,
    // which cannot compile, as the table is built in a constant expression.
    for (const catalog_field& f : catalog_fields)
        if (f.record == field_record::file && (f.outputs & (in_json | in_json_end)))
            names[at++] = f.name;
    names[at++] = "modules";
    names[at++] = "error";
    return names;
}
constexpr auto file_members = file_member_names();
// file_seen_ has one bit for each of these names in 64 bits.
static_assert(file_members.size() <= 64);

// The version of the layout from which the file object has a member; the two it holds whole
// (modules and error) it has in every version.
int file_member_since(std::size_t place) {
    for (const catalog_field& f : catalog_fields)
        if (f.record == field_record::file && f.name == file_members[place]) return f.since;
    return 1;
}

std::optional<std::size_t> file_place(std::string_view name) {
    for (std::size_t i = 0; i < file_members.size(); ++i)
        if (file_members[i] == name) return i;
    return std::nullopt;
}

// A name as the catalog shows it, each code point a byte, back to its bytes.
std::optional<std::string> name_bytes(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Only C2 and C3 lead the two-byte forms of 80 to FF; a higher code point is not a
            // byte. C3 A9 gives 3 << 6 | 29, which is E9. The length is tested before the second
            // byte is fetched.
            if ((c & 0xFE) != 0xC2 || i + 1 == text.size()) return std::nullopt;
            auto next = static_cast<unsigned char>(text[++i]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = static_cast<unsigned char>((c & 0x1F) << 6 | (next & 0x3F));
        }
        // A thirteenth byte is refused, so a result has at most 12. An empty text is not refused
        // and gives an empty name.
        if (c == '#' || bytes.size() == 12) return std::nullopt;
        bytes += static_cast<char>(c);
    }
    return bytes;
}

// Integers beyond 2^53 that were written with a fraction or an exponent are not read exactly.
constexpr double exact_integers = 9007199254740992.0;
// 2^63, the first double above the range. The largest int64_t has no double of its own, hence the
// comparison with >=.
constexpr double int64_bound = 9223372036854775808.0;

// A member missing from one module (or the file) of all: where it was missed first.
constexpr std::size_t none_missing = static_cast<std::size_t>(-1);

// The SAX events of the document, by where they stand: the top object, its file list, the file,
// its module list, a module, a value being packed for a module member, or a value passed over.
// Nothing is built per level but a place on a stack the depth limit bounds; a module member's
// value goes into its packed bytes as its parts come.
class catalog_handler {
  public:
    // Every open level counts against this limit, passed over or packed. The levels open in
    // packer_ are some of these, so the packer's own bound holds as well.
    static constexpr std::size_t max_depth = value_packer::max_depth;

    explicit catalog_handler(saved_modules& into) : into_(into) { missing_at_.fill(none_missing); }

    bool Null() { return scalar(field_value::null()); }
    bool Bool(bool b) { return scalar(field_value::boolean(b)); }
    bool Int(int n) { return scalar(field_value::integer(n)); }
    bool Uint(unsigned n) { return scalar(field_value::integer(n)); }
    bool Int64(std::int64_t n) { return scalar(field_value::integer(n)); }
    bool Uint64(std::uint64_t n) {
        // Cast to a signed number, such a value would turn negative.
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return number_other("a number too large");
        return scalar(field_value::integer(static_cast<std::int64_t>(n)));
    }
    bool Double(double d) {
        // RapidJSON sends a number here if it has a fraction or an exponent or fits no 64-bit
        // integer. 1e3 is taken as the integer 1000, 1.5 is not.
        if (std::trunc(d) != d) return number_other("a number that is not an integer");
        // The tests that follow would stop these numbers as well; this one comes first to give the
        // plainer reason.
        if (std::fabs(d) >= int64_bound) return number_other("a number too large");
        if (std::fabs(d) > exact_integers)
            return number_other("a number too large to be read exactly");
        return scalar(field_value::integer(static_cast<std::int64_t>(d)));
    }
    // RapidJSON calls this only when told to hand numbers over as strings, which the call below
    // does not ask for.
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return true; }
    bool String(const char* s, rapidjson::SizeType length, bool) {
        return scalar(field_value::string(std::string_view(s, length)));
    }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        // Copied, because the text is RapidJSON's and the value comes with a later event. Keys
        // inside values passed over land here too, which does no harm: key_ is used just after a
        // key, for that key's own value.
        key_.assign(s, length);
        if (at() == place::build) packer_.key(key_);
        return true;
    }
    bool StartObject() { return open(true); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(false); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    // After the whole document: what it lacks, if anything.
    std::optional<std::string> verdict() const {
        // A refusal made during the reading goes first, as everything after it was never read.
        if (!error_.empty()) return error_;
        if (format_ != catalog_format) return std::string("not a rizizazi-catalog document");
        if (!version_) return std::string("a catalog without a version");
        if (files_ != 1)
            return "a catalog of " + std::to_string(files_) + " files, not of exactly one";
        // Judged only now because JSON members come in any order: the version may stand behind the
        // file list. A member that came in with version 2 is not missed in a version 1 document.
        for (std::size_t i = 0; i < file_members.size(); ++i)
            if (!(file_seen_ >> i & 1) && file_member_since(i) <= *version_)
                return "files[0]: no member " + std::string(file_members[i]);
        if (file_error_) return std::string("its file was not read whole when it was saved");
        // Looks for the earliest module that lacks a member its version should have. If it lacks
        // several, the strict comparison names the one that comes first in the table.
        std::size_t first = none_missing, which = 0;
        for (std::size_t i = 0; i < module_members.size(); ++i)
            if (module_members[i]->since <= *version_ && missing_at_[i] < first) {
                first = missing_at_[i];
                which = i;
            }
        if (first != none_missing)
            return module_path(first) + ": no member " + std::string(module_members[which]->name);
        return std::nullopt;
    }
    // Set when the handler stopped the reading itself.
    bool stopped() const { return !error_.empty(); }

  private:
    enum class place : std::uint8_t { top, root, files, file, modules, module, build, skip };

    static std::string module_path(std::size_t index) {
        return "files[0].modules[" + std::to_string(index) + "]";
    }
    // The false passed back makes RapidJSON stop. The first reason is kept.
    bool fail(std::string text) {
        if (error_.empty()) error_ = std::move(text);
        return false;
    }
    // A number that is no integer of the catalog: wrong where a member's value is kept, passed
    // over where nothing is.
    bool number_other(const char* why) {
        switch (at()) {
        case place::build:
            return fail(module_path(modules_) + "." + std::string(module_members[field_]->name) +
                        ": " + why);
        // A member the catalog does not know is passed over whatever its number; a known one must
        // be an integer.
        case place::module:
            if (key_ == "entry_start" || member_place(key_))
                return fail(module_path(modules_) + "." + key_ + ": " + why);
            return true;
        case place::file:
            if (key_ == "bytes" || key_ == "trailing_bytes")
                return fail("files[0]." + key_ + ": " + why);
            return scalar(field_value::null());
        // The number goes on as null, so the rules of its place still apply: a version of 1.5 is
        // refused by root_member, and a number as the whole document by the top case of scalar.
        default:
            return scalar(field_value::null());
        }
    }
    place at() const { return places_.empty() ? place::top : places_.back(); }

    bool scalar(field_value v) {
        switch (at()) {
        case place::top:
            return fail("not a JSON object");
        case place::root:
            return root_member(v);
        case place::file:
            return file_member(std::move(v));
        case place::module:
            return module_member(std::move(v));
        // Items of lists and members of records within a module member's value; the name of the
        // latter was packed by Key.
        case place::build:
            pack(v);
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
        if (key_ == "format") {
            format_ = v.text;
            if (v.what != field_value::kind::text || format_ != catalog_format)
                return fail("not a rizizazi-catalog document");
        } else if (key_ == "version") {
            if (v.what != field_value::kind::integer || v.number < first_version ||
                v.number > last_version)
                return fail("a catalog of a version other than 1 or 2");
            version_ = static_cast<int>(v.number);
            // The comparison needs the version as well, to know which members the modules can
            // have.
            into_.version = *version_;
        }
        return true;
    }
    // Called for plain values and for opened lists and objects alike, so a second appearance is
    // noticed in whatever form it comes. Names outside the table are let through and may repeat.
    bool seen_in_file(std::string_view name) {
        std::optional<std::size_t> p = file_place(name);
        if (!p) return true;
        if (file_seen_ >> *p & 1) return fail("files[0]: member " + std::string(name) + " twice");
        file_seen_ |= std::uint64_t{1} << *p;
        return true;
    }
    bool file_member(field_value v) {
        if (!seen_in_file(key_)) return false;
        if (key_ == "error" && !v.is_null()) file_error_ = true;
        if (key_ == "bytes") into_.file.bytes = v;
        if (key_ == "digest") into_.file.digest = v;
        // Null or anything else that is no integer leaves the count unset, which means not known.
        if (key_ == "trailing_bytes" && v.what == field_value::kind::integer)
            into_.file.trailing_bytes = v.number;
        return true;
    }
    // The bits set here are also what close() uses to find the members a module lacks.
    bool seen_in_module(std::uint8_t p) {
        if (seen_ >> p & 1)
            return fail(module_path(modules_) + ": member " + std::string(module_members[p]->name) +
                        " twice");
        seen_ |= std::uint64_t{1} << p;
        return true;
    }
    bool module_member(field_value v) {
        std::optional<std::uint8_t> p = member_place(key_);
        if (!p) return true;
        if (!seen_in_module(*p)) return false;
        // Checked for a repeat and marked as seen, but its value is not kept.
        if (key_ == "nr") return true;
        if (key_ == "entry_start") {
            if (v.what != field_value::kind::integer)
                return fail(module_path(modules_) + ".entry_start: not a number");
            module_.entry_start = v.number;
            return true;
        }
        if (key_ == "name") {
            // A null name sets `sum` and leaves `name` as the new module had it. The name does not
            // stop here: it is also packed below like the other members.
            module_.sum = v.is_null();
            if (!module_.sum) {
                std::optional<std::string> bytes =
                    v.what == field_value::kind::text ? name_bytes(v.text) : std::nullopt;
                if (!bytes) return fail(module_path(modules_) + ".name: not a module's name");
                module_.name = *bytes;
            }
        }
        // A timestamp to the minute (version 1's) is kept in its form with seconds, so that it
        // equals the same minute written with them.
        constexpr std::size_t to_the_minute = 16; // YYYY-MM-DDTHH:MM
        if (module_members[*p]->type == field_type::timestamp &&
            v.what == field_value::kind::text && v.text.size() == to_the_minute)
            v.text += ":00";
        // end_member reads both field_ and value_, so they are set before anything is packed.
        // value_ still holds the previous member until it is cleared.
        field_ = *p;
        value_.clear();
        pack(v);
        end_member();
        return true;
    }
    void pack(const field_value& v) {
        switch (v.what) {
        case field_value::kind::null:
            packer_.null();
            return;
        case field_value::kind::integer:
            packer_.integer(v.number);
            return;
        case field_value::kind::text:
            packer_.text(v.text);
            return;
        case field_value::kind::boolean:
            packer_.boolean(v.flag);
            return;
        // Lists and records never come as one value: they arrive as open and close events and go
        // to packer_ directly.
        default:
            return;
        }
    }
    // The packed value of the member being read, into the module's members.
    void end_member() {
        std::vector<unsigned char>& out = module_.members;
        out.push_back(field_);
        // Each member is its place, the length of its value and the value. The length goes out
        // seven bits at a time, lowest first, with the high bit set while more follow: 300 gives
        // AC 02.
        for (std::size_t n = value_.size();; n >>= 7) {
            out.push_back(static_cast<unsigned char>(n >= 0x80 ? (n & 0x7F) | 0x80 : n));
            if (n < 0x80) break;
        }
        out.insert(out.end(), value_.begin(), value_.end());
        ++module_.count;
    }

    bool open(bool object) {
        // Tested before the push, so 64 levels may be open and the 65th is refused, even inside a
        // value that is passed over.
        if (places_.size() >= max_depth)
            return fail("nested deeper than " + std::to_string(max_depth) + " levels");
        switch (at()) {
        case place::top:
            if (!object) return fail("not a JSON object");
            places_.push_back(place::root);
            return true;
        case place::root:
            // A `files` that is no list is passed over; files_ then stays 0 and verdict() reports
            // the count.
            places_.push_back(key_ == "files" && !object ? place::files : place::skip);
            return true;
        case place::files:
            if (!object) return fail("a file that is not an object");
            // A second file is refused as it opens, which is why modules_ and file_seen_ are never
            // reset.
            if (++files_ > 1) return fail("a catalog of more than one file, not of exactly one");
            places_.push_back(place::file);
            return true;
        case place::file:
            if (!seen_in_file(key_)) return false;
            if (key_ == "error" && object) file_error_ = true;
            // The contents are passed over; an empty record or list is left in their place, so the
            // field is not null and keeps its kind.
            if (key_ == "bytes" || key_ == "digest") {
                (key_ == "bytes" ? into_.file.bytes : into_.file.digest) =
                    object ? field_value::record() : field_value::list();
            }
            places_.push_back(key_ == "modules" && !object ? place::modules : place::skip);
            return true;
        case place::modules:
            if (!object) return fail("a module that is not an object");
            // Starts afresh, so that neither the name nor the packed members of the module before
            // carry over.
            module_ = {};
            seen_ = 0;
            places_.push_back(place::module);
            return true;
        case place::module: {
            std::optional<std::uint8_t> p = member_place(key_);
            // These have no packed value to build. An entry_start that is a list or an object is
            // an error, the others are passed over with all they contain.
            if (!p || key_ == "nr" || key_ == "entry_start") {
                if (p && !seen_in_module(*p)) return false;
                if (key_ == "entry_start")
                    return fail(module_path(modules_) + ".entry_start: not a number");
                places_.push_back(place::skip);
                return true;
            }
            if (!seen_in_module(*p)) return false;
            if (key_ == "name") return fail(module_path(modules_) + ".name: not a module's name");
            field_ = *p;
            // Emptied before the opening tag is written, since the whole nested value collects
            // here until its outermost level closes.
            value_.clear();
            object ? packer_.open_record() : packer_.open_list();
            places_.push_back(place::build);
            return true;
        }
        case place::build:
            // A deeper level of the same member: its parts are added to value_, which must not be
            // cleared here.
            object ? packer_.open_record() : packer_.open_list();
            places_.push_back(place::build);
            return true;
        case place::skip:
            // Levels of no interest are pushed too, so that each closing event has a place to pop.
            places_.push_back(place::skip);
            return true;
        }
        return true;
    }
    bool close() {
        place was = at();
        places_.pop_back();
        if (was == place::module) {
            // Members this module lacks that no earlier module lacked, so each is recorded once,
            // at the first module without it. With three members, seen_ at 101 and nothing
            // recorded, `missed` is 010 and missing_at_[1] gets this module's index.
            std::uint64_t missed = ~seen_ & ~recorded_missing_ & all_members;
            for (std::size_t i = 0; missed; ++i, missed >>= 1)
                if (missed & 1) {
                    missing_at_[i] = modules_;
                    recorded_missing_ |= std::uint64_t{1} << i;
                }
            into_.add(module_);
            ++modules_;
        } else if (was == place::build) {
            packer_.close();
            // Depth 0 means the member's outermost list or record has closed. An inner one closing
            // leaves the value unfinished.
            if (packer_.depth() == 0) end_member();
        }
        return true;
    }

    // Shifting a 64-bit number by 64 is undefined, hence the case of its own. Three members give
    // 7.
    static constexpr std::uint64_t all_members =
        module_members.size() == 64 ? ~std::uint64_t{0}
                                    : (std::uint64_t{1} << module_members.size()) - 1;

    saved_modules& into_;
    std::vector<place> places_;
    std::string key_;
    std::string format_;
    // Empty until the version has been read and found in range.
    std::optional<int> version_;
    int files_ = 0;
    bool file_error_ = false;
    // Bit i stands for file_members[i].
    std::uint64_t file_seen_ = 0;
    saved_module module_;
    std::size_t modules_ = 0; // the modules read whole so far
    std::uint64_t seen_ = 0;  // the members the module being read carries
    std::uint64_t recorded_missing_ = 0;
    std::array<std::size_t, max_module_members> missing_at_{};
    std::uint8_t field_ = 0; // the member being packed
    std::vector<unsigned char> value_;
    // Holds a reference to this object's value_; a copied handler would pack into the original's.
    value_packer packer_{value_};
    std::string error_;
};
} // namespace

// Reads from where the file stands, so it expects the file at its start. Blank pieces are read
// through until some other byte turns up.
bool looks_like_document(host_context& host, raw_file& file) {
    bool found = false, document = false, first = true;
    while (!found) {
        std::span<const unsigned char> piece = file.read_span(host, raw_file::buffer_size);
        // The end of the file or a failed read; either way no document was found.
        if (piece.empty()) break;
        if (first && starts_with_bom(piece)) piece = piece.subspan(bom.size());
        first = false;
        for (unsigned char c : piece) {
            if (blank(c)) continue;
            found = true;
            // Only an object qualifies; a list at the top does not.
            document = c == '{';
            break;
        }
    }
    // An error of the reading is dropped, so that none stays pending for the caller. The file goes
    // back to its start for whoever reads it next, and an error of that seek is dropped likewise.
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
    // The iterative flag keeps RapidJSON from nesting a call for each level, so deep input meets
    // the handler's limit and not the end of the call stack. With the encoding flag, text that is
    // not valid UTF-8 is a parse error.
    rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(
            stream, handler);
    // Asked before the parser's own result: a failed read ends the input early and would otherwise
    // be reported as broken JSON.
    if (stream.failed()) {
        host.pending.take();
        return "read failed at byte " + std::to_string(stream.Tell());
    }
    // A stop by the handler also counts as a parse error, but one that says only that reading was
    // ended; the handler has the real reason.
    if (handler.stopped()) return handler.verdict();
    if (result.IsError()) {
        // RapidJSON gives this code when anything but blanks follows the first value, as with one
        // object a line.
        if (result.Code() == rapidjson::kParseErrorDocumentRootNotSingular)
            return "more than one JSON value (a JSON Lines stream is no saved catalog)";
        return std::string("not valid JSON at byte ") + std::to_string(result.Offset()) + ": " +
               rapidjson::GetParseError_En(result.Code());
    }
    // The JSON is well formed at this point; whether it is a complete catalog is still to be told,
    // and an empty result means that it is.
    return handler.verdict();
}
