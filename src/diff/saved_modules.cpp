/*
 * Packs each module into one run of bytes and unpacks it on request. add builds the record in
 * scratch_, with put_value writing nested values depth first, then copies it into the arena and
 * notes its place in records_. Reading starts at head_of, and values goes on through take_value,
 * so writers and readers must change together. Member names are stored as indexes into names_,
 * whose order must therefore stay fixed.
 */
#include "diff/saved_modules.hpp"

#include <cstring>

#include "library/module_kind.hpp"

namespace {

enum value_tag : unsigned char {
    tag_null,
    tag_integer,
    tag_text,
    tag_false,
    tag_true,
    tag_list,
    tag_record,
};

// Seven bits go into each byte, lowest first, with the top bit set on every byte but the last. 300
// becomes 0xAC 0x02: 300 | 0x80 cut to a byte, then 300 >> 7. Zero takes one byte.
void put_number(std::vector<unsigned char>& out, std::uint64_t n) {
    while (n >= 0x80) {
        out.push_back(static_cast<unsigned char>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<unsigned char>(n));
}

struct record_reader {
    const unsigned char* at;
    // The inverse of put_number; `at` must stand on a number's first byte and ends just behind its
    // last.
    std::uint64_t number() {
        std::uint64_t n = 0;
        for (int shift = 0;; shift += 7) {
            unsigned char b = *at++;
            n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return n;
        }
    }
    std::int64_t entry_start() {
        std::int64_t v;
        // Records have no padding, so the number may lie at any address and is copied out, not
        // read in place.
        std::memcpy(&v, at, sizeof v);
        at += sizeof v;
        return v;
    }
};

// A signed number folded so that small magnitudes of either sign take few bytes.
std::uint64_t folded(std::int64_t n) {
    // The shift by 63 gives all ones for a negative n, which flips the doubled value: -3 becomes
    // -6 ^ -1 = 5, while 3 becomes 6. Unfolding 5 gives 2 ^ -1 = -3.
    return (static_cast<std::uint64_t>(n) << 1) ^ static_cast<std::uint64_t>(n >> 63);
}
std::int64_t unfolded(std::uint64_t n) {
    return static_cast<std::int64_t>(n >> 1) ^ -static_cast<std::int64_t>(n & 1);
}

field_value take_value(record_reader& r, const std::deque<std::string>& names) {
    // The tag is stepped over first, and `r` ends behind the whole value, where the next read
    // begins. tag_null falls to the default.
    switch (*r.at++) {
    case tag_integer:
        return field_value::integer(unfolded(r.number()));
    case tag_text: {
        auto length = static_cast<std::size_t>(r.number());
        field_value v =
            field_value::string(std::string_view(reinterpret_cast<const char*>(r.at), length));
        r.at += length;
        return v;
    }
    case tag_false:
        return field_value::boolean(false);
    case tag_true:
        return field_value::boolean(true);
    case tag_list: {
        field_value v = field_value::list();
        v.items.resize(static_cast<std::size_t>(r.number()));
        for (field_value& item : v.items)
            item = take_value(r, names);
        return v;
    }
    case tag_record: {
        field_value v = field_value::record();
        // Each member made in place: a pair holding the type being defined is no default to make.
        auto count = static_cast<std::size_t>(r.number());
        v.members.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The name's number lies before the value, so it is read in a statement of its own; as
            // two arguments of one call they could be read in either order.
            std::string_view name = names[static_cast<std::size_t>(r.number())];
            v.members.emplace_back(name, take_value(r, names));
        }
        return v;
    }
    default:
        return field_value::null();
    }
}

// The record: entry start, then the name's length (0xFF for a SUM entry) and bytes, then the
// number of fields and each field's place and value.
struct record_head {
    std::int64_t entry_start;
    bool sum;
    std::string_view name;
    const unsigned char* fields;
};
record_head head_of(const unsigned char* at) {
    record_reader r{at};
    record_head head;
    head.entry_start = r.entry_start();
    unsigned char length = *r.at++;
    // 0xFF cannot be a real length, as names have at most 12 bytes. Behind the eight bytes of the
    // entry start and the length byte, a five-byte name puts the fields at offset 14, a SUM entry
    // at 9.
    head.sum = length == 0xFF;
    if (head.sum) length = 0;
    head.name = std::string_view(reinterpret_cast<const char*>(r.at), length);
    head.fields = r.at + length;
    return head;
}
} // namespace

std::string_view saved_modules::keep_name(std::string_view name) {
    if (auto found = name_numbers_.find(name); found != name_numbers_.end())
        return names_[found->second];
    // The key must view the string inside names_, since the caller's bytes may be gone later; a
    // deque grows at its end without moving its elements.
    const std::string& kept = names_.emplace_back(name);
    name_numbers_.emplace(kept, static_cast<std::uint32_t>(names_.size() - 1));
    return kept;
}

unsigned char* saved_modules::room(std::size_t length) {
    return arena_.room(length);
}

void saved_modules::put_value(const field_value& v) {
    std::vector<unsigned char>& out = scratch_;
    switch (v.what) {
    case field_value::kind::null:
        out.push_back(tag_null);
        return;
    case field_value::kind::integer:
        out.push_back(tag_integer);
        put_number(out, folded(v.number));
        return;
    case field_value::kind::text:
        out.push_back(tag_text);
        put_number(out, v.text.size());
        out.insert(out.end(), v.text.begin(), v.text.end());
        return;
    case field_value::kind::boolean:
        out.push_back(v.flag ? tag_true : tag_false);
        return;
    case field_value::kind::list:
        out.push_back(tag_list);
        put_number(out, v.items.size());
        for (const field_value& item : v.items)
            put_value(item);
        return;
    case field_value::kind::record:
        out.push_back(tag_record);
        put_number(out, v.members.size());
        for (const auto& [name, member] : v.members) {
            // Gives a new name its number, so that the lookup below finds one.
            keep_name(name);
            put_number(out, name_numbers_.find(name)->second);
            put_value(member);
        }
        return;
    }
}

void saved_modules::add(const saved_module& m) {
    std::vector<unsigned char>& out = scratch_;
    // One buffer serves module after module; put_value only appends to it.
    out.clear();
    const auto* start = reinterpret_cast<const unsigned char*>(&m.entry_start);
    out.insert(out.end(), start, start + sizeof m.entry_start);
    out.push_back(m.sum ? 0xFF : static_cast<unsigned char>(m.name.size()));
    if (!m.sum) out.insert(out.end(), m.name.begin(), m.name.end());
    put_number(out, m.fields.size());
    std::uint64_t carried = 0;
    for (const auto& [place, value] : m.fields) {
        // A place must be below 64, the width of the mask.
        carried |= std::uint64_t{1} << place;
        out.push_back(place);
        put_value(value);
    }
    // Only places present in every module survive: 0b011 and then 0b101 leave 0b001. A module
    // without fields clears them all.
    carried_ &= carried;
    unsigned char* at = room(out.size());
    std::memcpy(at, out.data(), out.size());
    records_.push_back({at, static_cast<std::uint32_t>(out.size())});
}

module_descriptor saved_modules::descriptor(std::size_t index) const {
    record_head head = head_of(records_[index].at);
    module_descriptor d;
    d.work = head.sum ? work_sum : work_sum + 1;
    std::memcpy(d.name, head.name.data(), head.name.size());
    return d;
}

std::int64_t saved_modules::entry_start(std::size_t index) const {
    return head_of(records_[index].at).entry_start;
}

void saved_modules::values(std::size_t index, std::vector<field_value>& into) const {
    // Starting from nulls clears what an earlier module left in `into`; of a place given twice,
    // the later value stays.
    into.assign(max_fields, field_value::null());
    record_reader r{head_of(records_[index].at).fields};
    auto count = r.number();
    for (std::uint64_t i = 0; i < count; ++i) {
        unsigned char place = *r.at++;
        into[place] = take_value(r, names_);
    }
}
