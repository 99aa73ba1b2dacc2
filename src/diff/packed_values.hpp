#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "catalog/field_value.hpp"

// A value of the catalog packed into bytes: a tag byte a value, numbers as variable-length
// integers, a list's items and a record's members (each its name's length plus one, the name
// and the value) up to a closing mark. Two values are equal exactly when their bytes are, so the
// comparison need not rebuild a value it does not show. Packing and unpacking keep their own
// stack of open lists and records: no call nests per level.

// Appends a value's bytes to `out` as the parts of a document come, one call a part: a key only
// inside a record, before each member's value; `close` ends the innermost list or record. The
// caller bounds the nesting (at most max_depth lists and records open at once).
class value_packer {
  public:
    static constexpr int max_depth = 64;

    explicit value_packer(std::vector<unsigned char>& out) : out_(out) {}
    void null();
    void integer(std::int64_t n);
    void text(std::string_view s);
    void boolean(bool b);
    void key(std::string_view name);
    void open_list();
    void open_record();
    void close();
    // The lists and records open.
    int depth() const { return depth_; }

  private:
    void open(bool record);
    std::vector<unsigned char>& out_;
    std::uint64_t records_ = 0; // bit n: the n-th open level is a record
    int depth_ = 0;
};

// A whole value's bytes appended to `out`.
void pack_value(const field_value& v, std::vector<unsigned char>& out);
std::vector<unsigned char> packed(const field_value& v);

// The number of bytes the value at `at` takes.
std::size_t packed_length(const unsigned char* at);

// What the value is: null, an integer, a text, a boolean, a list or a record.
field_value::kind packed_kind(std::span<const unsigned char> bytes);

// Whether the bytes hold null.
bool packed_null(std::span<const unsigned char> bytes);

// The bytes of null, for an item that one of two lists lacks.
std::span<const unsigned char> packed_null_value();

// The items of a packed list, one after the other.
class packed_items {
  public:
    explicit packed_items(std::span<const unsigned char> list);
    // The next item's bytes; false after the last.
    bool next(std::span<const unsigned char>& item);

  private:
    const unsigned char* at_;
};

// The members of a packed record, one after the other.
class packed_record_members {
  public:
    explicit packed_record_members(std::span<const unsigned char> record);
    // The next member's name and value; false after the last.
    bool next(std::string_view& name, std::span<const unsigned char>& value);

  private:
    const unsigned char* at_;
};

// The parts of a packed value, in their order, one at a time: no call nests per level.
struct packed_part {
    enum class what : std::uint8_t {
        value,
        key,
        open_list,
        open_record,
        close_list,
        close_record
    } is = what::value;
    field_value scalar; // a value: null, integer, text or boolean
    std::string_view key;
};
class packed_parts {
  public:
    explicit packed_parts(std::span<const unsigned char> bytes);
    // The next part; false after the last.
    bool next(packed_part& part);
    // Where the next part begins (behind the value, after the last).
    const unsigned char* position() const { return at_; }

  private:
    const unsigned char* at_;
    std::vector<bool> records_; // the open levels, innermost last: whether each is a record
    bool started_ = false, key_given_ = false;
};

// A packed value through a RapidJSON-style writer, as write_value writes a field_value.
template <typename writer> void write_packed(writer& w, std::span<const unsigned char> bytes) {
    packed_parts parts(bytes);
    packed_part p;
    while (parts.next(p)) {
        switch (p.is) {
        case packed_part::what::value:
            write_value(w, p.scalar);
            break;
        case packed_part::what::key:
            w.Key(p.key.data(), static_cast<unsigned>(p.key.size()));
            break;
        case packed_part::what::open_list:
            w.StartArray();
            break;
        case packed_part::what::open_record:
            w.StartObject();
            break;
        case packed_part::what::close_list:
            w.EndArray();
            break;
        case packed_part::what::close_record:
            w.EndObject();
            break;
        }
    }
}
