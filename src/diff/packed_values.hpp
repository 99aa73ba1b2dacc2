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

// The value that `bytes` (as pack_value or a value_packer made them) hold; record members' names
// are views into `bytes`.
field_value unpack_value(std::span<const unsigned char> bytes);

// Whether the bytes hold null.
bool packed_null(std::span<const unsigned char> bytes);
