/*
 * Writes field values as bytes that mark their own end, and reads them back part by part.
 * value_packer does the writing, driven by pack_value for a finished value or call by call by its
 * user. packed_parts does the reading; packed_length runs it to find where a value ends, and
 * packed_items and packed_record_members use that length to step from one value to the next. The
 * readers stop where the structure closes and do not check the span's length, so they must be
 * given whole values as the packer writes them. The record {ab: -1} becomes tag_record, 3, a, b,
 * tag_integer, 1, 0.
 */
#include "diff/packed_values.hpp"

#include <utility>

#include "diff/var_number.hpp"

namespace {
// A list's reader looks for tag_end where an item's tag could stand, so tag_end must differ from
// every tag that begins a value. These numbers are part of the packed bytes: both sides of a
// comparison must be packed with the same ones.
enum value_tag : unsigned char {
    tag_null,
    tag_integer,
    tag_text,
    tag_false,
    tag_true,
    tag_list,
    tag_record,
    tag_end, // closes a list; a record closes with a name length of 0
};

// A signed number folded so that small magnitudes of either sign take few bytes.
std::uint64_t folded(std::int64_t n) {
    // 0, -1, 1, -2 become 0, 1, 2, 3. The left shift is made on the unsigned value, and the right
    // shift spreads the sign over all bits, which flips them for a negative number.
    return (static_cast<std::uint64_t>(n) << 1) ^ static_cast<std::uint64_t>(n >> 63);
}
std::int64_t unfolded(std::uint64_t n) {
    // The lowest bit is the sign: 3 gives 1 ^ -1, which is -2.
    return static_cast<std::int64_t>(n >> 1) ^ -static_cast<std::int64_t>(n & 1);
}

struct byte_reader {
    const unsigned char* at;
    std::uint64_t number() { return take_var_number(at); }
    // The result is a view into the packed bytes, not a copy, and is good only as long as they
    // are.
    std::string_view text(std::size_t length) {
        std::string_view s(reinterpret_cast<const char*>(at), length);
        at += length;
        return s;
    }
};
} // namespace

void value_packer::null() {
    out_.push_back(tag_null);
}
void value_packer::integer(std::int64_t n) {
    out_.push_back(tag_integer);
    put_var_number(out_, folded(n));
}
void value_packer::text(std::string_view s) {
    out_.push_back(tag_text);
    put_var_number(out_, s.size());
    out_.insert(out_.end(), s.begin(), s.end());
}
void value_packer::boolean(bool b) {
    out_.push_back(b ? tag_true : tag_false);
}
void value_packer::key(std::string_view name) {
    // One more than the length, so that an empty name writes 1 and 0 is left free to close the
    // record: ab writes 3, a, b.
    put_var_number(out_, name.size() + 1);
    out_.insert(out_.end(), name.begin(), name.end());
}
void value_packer::open(bool record) {
    out_.push_back(record ? tag_record : tag_list);
    // The bit is cleared for a list, not just left alone, because a record closed earlier at this
    // depth may have left it set. The shift needs depth_ below 64, which max_depth ensures.
    records_ =
        record ? records_ | std::uint64_t{1} << depth_ : records_ & ~(std::uint64_t{1} << depth_);
    ++depth_;
}
void value_packer::open_list() {
    open(false);
}
void value_packer::open_record() {
    open(true);
}
void value_packer::close() {
    // depth_ goes down first, since the level being closed has the bit one below the count.
    // Something must be open.
    --depth_;
    out_.push_back(records_ >> depth_ & 1 ? 0 : tag_end);
}

void pack_value(const field_value& v, std::vector<unsigned char>& out) {
    value_packer packer(out);
    // The values still to pack, each with whether it is a record's member (whose name goes
    // first) or the mark that closes an open list or record.
    struct step {
        const field_value* value; // null: close
        std::string_view name;
        bool member;
    };
    // Last in, first out: the closing mark is pushed first and the children in reverse, so for [1,
    // 2] the pushes are close, 2, 1 and the pops 1, 2, close. A step is copied before it is popped
    // because the pushes below may move the vector.
    std::vector<step> steps{{&v, {}, false}};
    while (!steps.empty()) {
        step s = steps.back();
        steps.pop_back();
        if (!s.value) {
            packer.close();
            continue;
        }
        if (s.member) packer.key(s.name);
        const field_value& x = *s.value;
        switch (x.what) {
        case field_value::kind::null:
            packer.null();
            break;
        case field_value::kind::integer:
            packer.integer(x.number);
            break;
        case field_value::kind::text:
            packer.text(x.text);
            break;
        case field_value::kind::boolean:
            packer.boolean(x.flag);
            break;
        case field_value::kind::list:
            packer.open_list();
            steps.push_back({nullptr, {}, false});
            for (auto item = x.items.rbegin(); item != x.items.rend(); ++item)
                steps.push_back({&*item, {}, false});
            break;
        case field_value::kind::record:
            packer.open_record();
            steps.push_back({nullptr, {}, false});
            for (auto m = x.members.rbegin(); m != x.members.rend(); ++m)
                steps.push_back({&m->second, m->first, true});
            break;
        }
    }
}

std::vector<unsigned char> packed(const field_value& v) {
    std::vector<unsigned char> out;
    pack_value(v, out);
    return out;
}

packed_parts::packed_parts(std::span<const unsigned char> bytes) : at_(bytes.data()) {}

bool packed_parts::next(packed_part& part) {
    // With no level open, a started value is a finished one. A scalar at the top is thus a single
    // part.
    if (started_ && records_.empty()) return false;
    started_ = true;
    byte_reader r{at_};
    part.key = {};
    if (!records_.empty()) {
        // Inside a record a name and a value take turns, and key_given_ tells which is due. A
        // length of 0 in a name's place closes the record.
        if (records_.back() && !key_given_) {
            std::uint64_t length = r.number();
            if (length == 0) {
                records_.pop_back();
                part.is = packed_part::what::close_record;
            } else {
                part.is = packed_part::what::key;
                part.key = r.text(static_cast<std::size_t>(length - 1));
                key_given_ = true;
            }
            at_ = r.at;
            return true;
        }
        // The byte is only looked at; if it is not the end mark, it is the next item's tag and is
        // read below.
        if (!records_.back() && *r.at == tag_end) {
            ++r.at;
            records_.pop_back();
            part.is = packed_part::what::close_list;
            at_ = r.at;
            return true;
        }
    }
    // Cleared for opened lists and records too: an inner record then starts with a name, and once
    // it has closed, the outer one expects its next name.
    key_given_ = false;
    part.is = packed_part::what::value;
    switch (*r.at++) {
    case tag_integer:
        part.scalar = field_value::integer(unfolded(r.number()));
        break;
    case tag_text: {
        auto length = static_cast<std::size_t>(r.number());
        part.scalar = field_value::string(r.text(length));
        break;
    }
    case tag_false:
        part.scalar = field_value::boolean(false);
        break;
    case tag_true:
        part.scalar = field_value::boolean(true);
        break;
    case tag_list:
        part.is = packed_part::what::open_list;
        records_.push_back(false);
        break;
    case tag_record:
        part.is = packed_part::what::open_record;
        records_.push_back(true);
        break;
    // tag_null comes here, as does a byte that is no value's tag.
    default:
        part.scalar = field_value::null();
        break;
    }
    at_ = r.at;
    return true;
}

std::size_t packed_length(const unsigned char* at) {
    // The parts read from `at` on and stop at the value's end.
    packed_parts parts(std::span<const unsigned char>(at, std::size_t{1}));
    packed_part p;
    while (parts.next(p)) {
    }
    return static_cast<std::size_t>(parts.position() - at);
}

field_value::kind packed_kind(std::span<const unsigned char> bytes) {
    // An empty span counts as null here, whereas packed_null is false for it.
    switch (bytes.empty() ? static_cast<unsigned char>(tag_null) : bytes[0]) {
    case tag_integer:
        return field_value::kind::integer;
    case tag_text:
        return field_value::kind::text;
    case tag_false:
    case tag_true:
        return field_value::kind::boolean;
    case tag_list:
        return field_value::kind::list;
    case tag_record:
        return field_value::kind::record;
    default:
        return field_value::kind::null;
    }
}

bool packed_null(std::span<const unsigned char> bytes) {
    return bytes.size() == 1 && bytes[0] == tag_null;
}

std::span<const unsigned char> packed_null_value() {
    // Static, so that the span returned still points at something after the call.
    static constexpr unsigned char null_value[] = {tag_null};
    return null_value;
}

// Steps over the tag without looking at it, so the bytes must be those of a list.
packed_items::packed_items(std::span<const unsigned char> list) : at_(list.data() + 1) {}

bool packed_items::next(std::span<const unsigned char>& item) {
    if (*at_ == tag_end) return false;
    // The item is read through once to find its end, however deep it nests; what the caller gets
    // is a span of the list's own bytes.
    std::size_t length = packed_length(at_);
    item = {at_, length};
    at_ += length;
    return true;
}

packed_record_members::packed_record_members(std::span<const unsigned char> record)
    : at_(record.data() + 1) {}

bool packed_record_members::next(std::string_view& name, std::span<const unsigned char>& value) {
    byte_reader r{at_};
    std::uint64_t length = r.number();
    // at_ has not moved, since `r` works on a copy, so a further call after the last member
    // answers false again.
    if (length == 0) return false;
    name = r.text(static_cast<std::size_t>(length - 1));
    std::size_t size = packed_length(r.at);
    value = {r.at, size};
    at_ = r.at + size;
    return true;
}
