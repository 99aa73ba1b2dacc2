#include "diff/packed_values.hpp"

#include <utility>

namespace {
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

void put_number(std::vector<unsigned char>& out, std::uint64_t n) {
    for (; n >= 0x80; n >>= 7)
        out.push_back(static_cast<unsigned char>(n | 0x80));
    out.push_back(static_cast<unsigned char>(n));
}

// A signed number folded so that small magnitudes of either sign take few bytes.
std::uint64_t folded(std::int64_t n) {
    return (static_cast<std::uint64_t>(n) << 1) ^ static_cast<std::uint64_t>(n >> 63);
}
std::int64_t unfolded(std::uint64_t n) {
    return static_cast<std::int64_t>(n >> 1) ^ -static_cast<std::int64_t>(n & 1);
}

struct byte_reader {
    const unsigned char* at;
    std::uint64_t number() {
        std::uint64_t n = 0;
        for (int shift = 0;; shift += 7) {
            unsigned char b = *at++;
            n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return n;
        }
    }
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
    put_number(out_, folded(n));
}
void value_packer::text(std::string_view s) {
    out_.push_back(tag_text);
    put_number(out_, s.size());
    out_.insert(out_.end(), s.begin(), s.end());
}
void value_packer::boolean(bool b) {
    out_.push_back(b ? tag_true : tag_false);
}
void value_packer::key(std::string_view name) {
    put_number(out_, name.size() + 1);
    out_.insert(out_.end(), name.begin(), name.end());
}
void value_packer::open(bool record) {
    out_.push_back(record ? tag_record : tag_list);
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

field_value unpack_value(std::span<const unsigned char> bytes) {
    field_value top;
    if (bytes.empty()) return top;
    byte_reader r{bytes.data()};
    // The open lists and records, innermost last; each new value goes into the innermost.
    std::vector<field_value*> open;
    for (;;) {
        field_value* into = &top;
        if (!open.empty()) {
            field_value& parent = *open.back();
            if (parent.what == field_value::kind::record) {
                std::uint64_t length = r.number();
                if (length == 0) {
                    open.pop_back();
                    if (open.empty()) return top;
                    continue;
                }
                std::string_view name = r.text(static_cast<std::size_t>(length - 1));
                into = &parent.members.emplace_back(name, field_value::null()).second;
            } else {
                if (*r.at == tag_end) {
                    ++r.at;
                    open.pop_back();
                    if (open.empty()) return top;
                    continue;
                }
                into = &parent.items.emplace_back();
            }
        }
        switch (*r.at++) {
        case tag_integer:
            *into = field_value::integer(unfolded(r.number()));
            break;
        case tag_text: {
            auto length = static_cast<std::size_t>(r.number());
            *into = field_value::string(r.text(length));
            break;
        }
        case tag_false:
            *into = field_value::boolean(false);
            break;
        case tag_true:
            *into = field_value::boolean(true);
            break;
        case tag_list:
            *into = field_value::list();
            open.push_back(into);
            continue;
        case tag_record:
            *into = field_value::record();
            open.push_back(into);
            continue;
        default:
            *into = field_value::null();
            break;
        }
        if (open.empty()) return top;
    }
}

bool packed_null(std::span<const unsigned char> bytes) {
    return bytes.size() == 1 && bytes[0] == tag_null;
}
