#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A value of the catalog in no output's form: what a writer lays out in its own way and what the
// comparison compares. Texts hold what the catalog shows (names as UTF-8, see byte_text).
struct field_value {
    enum class kind : std::uint8_t { null, integer, text, boolean, list, record };
    kind what = kind::null;
    bool flag = false;
    std::int64_t number = 0;
    std::string text;
    std::vector<field_value> items;                                // a list
    std::vector<std::pair<std::string_view, field_value>> members; // a record, in its order

    bool is_null() const { return what == kind::null; }
    bool operator==(const field_value&) const = default;

    static field_value null() { return {}; }
    static field_value integer(std::int64_t n) {
        field_value v;
        v.what = kind::integer;
        v.number = n;
        return v;
    }
    static field_value string(std::string_view s) {
        field_value v;
        v.what = kind::text;
        v.text = s;
        return v;
    }
    static field_value boolean(bool b) {
        field_value v;
        v.what = kind::boolean;
        v.flag = b;
        return v;
    }
    static field_value list() {
        field_value v;
        v.what = kind::list;
        return v;
    }
    static field_value record() {
        field_value v;
        v.what = kind::record;
        return v;
    }
};

// A value through a RapidJSON-style writer (the SAX calls Null, Int64, Bool, String, Start/End
// Object and Array, Key), so every string is escaped by the writer's own rules.
template <typename writer> void write_value(writer& w, const field_value& v) {
    switch (v.what) {
    case field_value::kind::null:
        w.Null();
        return;
    case field_value::kind::integer:
        w.Int64(v.number);
        return;
    case field_value::kind::boolean:
        w.Bool(v.flag);
        return;
    case field_value::kind::text:
        w.String(v.text.data(), static_cast<unsigned>(v.text.size()));
        return;
    case field_value::kind::list:
        w.StartArray();
        for (const field_value& item : v.items)
            write_value(w, item);
        w.EndArray();
        return;
    case field_value::kind::record:
        w.StartObject();
        for (const auto& [name, member] : v.members) {
            w.Key(name.data(), static_cast<unsigned>(name.size()));
            write_value(w, member);
        }
        w.EndObject();
        return;
    }
}
