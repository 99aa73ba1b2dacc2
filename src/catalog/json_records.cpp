#include "catalog/json_records.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalog/field_texts.hpp"
#include "library/module_kind.hpp"
#include "library/param_code.hpp"
#include "text/format.hpp"
#include <rapidjson/internal/itoa.h>

namespace {
// A member name, its length known when the code is compiled.
template <std::size_t size> void key(json_writer& w, const char (&name)[size]) {
    w.fixed_key(name);
}

void string_value(json_writer& w, std::string_view text) {
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// A text of the catalog's own making, or null.
void optional_plain(json_writer& w, const std::optional<field_text>& text) {
    if (text)
        w.plain_string(*text);
    else
        w.Null();
}

std::string time_text_of(const utc_time& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

void write_kind(json_writer& w, std::uint16_t work) {
    std::string_view kind = kind_name(work);
    if (kind.empty())
        w.Uint(work);
    else
        w.plain_string(kind);
}

void write_params(json_writer& w, const catalog_module& m) {
    if (!m.params_read) {
        w.Null();
        return;
    }
    w.StartArray();
    for (std::uint16_t i = 0; i < m.params.count; ++i) {
        const param_pair& pair = m.params.pairs[i];
        decoded_param param = decode_param(pair.param_code);
        // The kind and class are texts of the catalog's own, with nothing to escape: the object
        // is laid out in one piece.
        std::string kind = param_kind_name(param.kind);
        std::string param_class = param_class_name(param.param_class);
        char text[96];
        char* at = text;
        auto add = [&](std::string_view piece) {
            std::memcpy(at, piece.data(), piece.size());
            at += piece.size();
        };
        add("{\"kind\":\"");
        add(kind);
        add("\",\"class\":\"");
        add(std::string_view(param_class).substr(0, 24)); // a class number: at most 10 digits
        add("\",\"size\":");
        at = rapidjson::internal::u32toa(pair.param_size, at);
        *at++ = '}';
        w.raw_value(std::string_view(text, static_cast<std::size_t>(at - text)),
                    rapidjson::kObjectType);
    }
    w.EndArray();
}

// An external record whose name is plain, laid out in one piece: the most common object of a
// catalog, written without the writer's work per member.
void write_plain_external(json_writer& w, std::string_view name, const external_record& record) {
    char text[80];
    char* at = text;
    auto add = [&](std::string_view piece) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    };
    add("{\"name\":\"");
    add(name); // at most 12 bytes
    add("\",\"uses\":");
    at = rapidjson::internal::u32toa(record.ext_uses, at);
    add(",\"nparams\":");
    at = rapidjson::internal::u32toa(record.ext_nparams, at);
    *at++ = '}';
    w.raw_value(std::string_view(text, static_cast<std::size_t>(at - text)),
                rapidjson::kObjectType);
}

std::optional<field_text> object_text(const catalog_module& m) {
    const module_descriptor& d = m.entry.d;
    if (d.work == work_data) return stamp_text(d.entry_aux, d.entry);
    return stamp_text(m.stamp.object_date, m.stamp.object_time);
}

bool time_mark_ok(const catalog_module& m) {
    return m.entry.d.work == work_data || time_mark_of(m.stamp.object_time) == valid_time_mark;
}

// The members from entry_start to release of a module whose name (if it has one) is plain, laid
// out in one piece: the same members, in the same order, as the writer would put them.
void write_plain_scalars(json_writer& w, const catalog_module& m, std::string_view name) {
    const module_descriptor& d = m.entry.d;
    bool named = d.work != work_sum;
    char text[320];
    char* at = text;
    auto add = [&](std::string_view piece) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    };
    auto add_quoted = [&](std::string_view piece) {
        *at++ = '"';
        add(piece);
        *at++ = '"';
    };
    auto add_optional = [&](const std::optional<field_text>& piece) {
        if (piece)
            add_quoted(*piece);
        else
            add("null");
    };
    add(",\"entry_start\":");
    at = rapidjson::internal::i64toa(m.entry.entry_start, at);
    add(",\"kind\":");
    if (std::string_view kind = kind_name(d.work); !kind.empty())
        add_quoted(kind);
    else
        at = rapidjson::internal::u32toa(d.work, at);
    add(",\"name\":");
    if (named)
        add_quoted(name); // at most 12 bytes
    else
        add("null");
    add(",\"size\":");
    at = rapidjson::internal::i64toa(d.des_length + code_length_of(d), at);
    add(",\"source\":");
    add_optional(named ? stamp_text(d.source_date, d.source_time) : std::nullopt);
    add(",\"object\":");
    add_optional(object_text(m));
    add(",\"time_mark_ok\":");
    add(time_mark_ok(m) ? "true" : "false");
    add(",\"version\":");
    add_optional(named ? std::optional(point_number_text(d.version_major, d.version_minor))
                       : std::nullopt);
    add(",\"compiler\":");
    if (named)
        add_quoted(compiler_name(d.compiler_id));
    else
        add("null");
    add(",\"release\":");
    add_optional(named ? std::optional(point_number_text(d.release_major, d.release_minor))
                       : std::nullopt);
    w.raw_members(std::string_view(text, static_cast<std::size_t>(at - text)));
}

void write_externals(json_writer& w, const catalog_module& m) {
    if (!m.library) {
        w.Null();
        return;
    }
    w.StartArray();
    for (const external_record& record : m.externals) {
        std::string_view name = name_text(record.ext_name);
        if (plain_name(name)) {
            write_plain_external(w, name, record);
            continue;
        }
        w.StartObject();
        key(w, "name");
        w.name(name);
        key(w, "uses");
        w.Uint(record.ext_uses);
        key(w, "nparams");
        w.Uint(record.ext_nparams);
        w.EndObject();
    }
    w.EndArray();
}

// Every descriptor word under its own name; a SUM entry holds only the first five. The object
// holds only names and numbers, nothing to escape, so it is laid out here in one piece.
void write_raw(json_writer& w, const catalog_module& m) {
    static constexpr std::string_view names[] = {
        "{\"des_length\":",    ",\"pages\":",         ",\"pagesize\":",      ",\"last\":",
        ",\"work\":",          ",\"entry_aux\":",     ",\"entry\":",         ",\"except_aux\":",
        ",\"except\":",        ",\"appetit\":",       ",\"offset\":",        ",\"source_date\":",
        ",\"source_time\":",   ",\"version_major\":", ",\"version_minor\":", ",\"compiler_id\":",
        ",\"release_major\":", ",\"release_minor\":", ",\"nparams\":",       ",\"object_date\":",
        ",\"object_time\":"};
    const module_descriptor& d = m.entry.d;
    const unsigned words[] = {
        d.des_length,       d.pages,         d.pagesize,      d.last,          d.work,
        d.entry_aux,        d.entry,         d.except_aux,    d.except,        d.appetit,
        d.offset,           d.source_date,   d.source_time,   d.version_major, d.version_minor,
        d.compiler_id,      d.release_major, d.release_minor, d.nparams,       m.stamp.object_date,
        m.stamp.object_time};
    static_assert(std::size(names) == std::size(words));
    // The words from entry_aux to nparams belong to a named entry only.
    constexpr std::size_t first_named = 5, last_named = 18;
    bool named = d.work != work_sum;
    char text[640];
    char* at = text;
    for (std::size_t i = 0; i < std::size(words); ++i) {
        std::memcpy(at, names[i].data(), names[i].size());
        at += names[i].size();
        if (named || i < first_named || i > last_named) {
            at = rapidjson::internal::u32toa(words[i], at);
        } else {
            std::memcpy(at, "null", 4);
            at += 4;
        }
    }
    *at++ = '}';
    w.raw_value(std::string_view(text, static_cast<std::size_t>(at - text)),
                rapidjson::kObjectType);
}
} // namespace

void write_file_members(json_writer& w, const catalog_file& f) {
    key(w, "path");
    string_value(w, f.path_utf8.utf8);
    key(w, "path_hex");
    if (f.path_utf8.valid)
        w.Null();
    else
        w.plain_string(hex_bytes(f.path));
    key(w, "kind");
    w.String(f.image ? "image" : "library");
    key(w, "bytes");
    if (f.bytes)
        w.Int64(*f.bytes);
    else
        w.Null();
    key(w, "modified");
    if (f.modified)
        w.plain_string(time_text_of(*f.modified));
    else
        w.Null();
}

void write_module_members(json_writer& w, const catalog_module& m) {
    const module_descriptor& d = m.entry.d;
    bool named = d.work != work_sum;
    key(w, "nr");
    w.Uint64(m.nr);
    std::string_view name = named ? name_text(d.name) : std::string_view{};
    if (plain_name(name)) {
        write_plain_scalars(w, m, name);
    } else {
        key(w, "entry_start");
        w.Int64(m.entry.entry_start);
        key(w, "kind");
        write_kind(w, d.work);
        key(w, "name");
        if (named)
            w.name(name);
        else
            w.Null();
        key(w, "size");
        w.Int64(d.des_length + code_length_of(d));
        key(w, "source");
        optional_plain(w, named ? stamp_text(d.source_date, d.source_time) : std::nullopt);
        key(w, "object");
        optional_plain(w, object_text(m));
        key(w, "time_mark_ok");
        w.Bool(time_mark_ok(m));
        key(w, "version");
        optional_plain(w, named ? std::optional(point_number_text(d.version_major, d.version_minor))
                                : std::nullopt);
        key(w, "compiler");
        if (named)
            w.plain_string(compiler_name(d.compiler_id));
        else
            w.Null();
        key(w, "release");
        optional_plain(w, named ? std::optional(point_number_text(d.release_major, d.release_minor))
                                : std::nullopt);
    }
    key(w, "params");
    write_params(w, m);
    key(w, "externals");
    write_externals(w, m);
    key(w, "tail_count");
    if (m.library)
        w.Uint(m.tail_count);
    else
        w.Null();
    key(w, "code_digest");
    w.plain_string(digest_text(m.code_digest));
    key(w, "warnings");
    w.StartArray();
    for (const std::string& warning : m.warnings)
        string_value(w, byte_text(warning));
    w.EndArray();
    key(w, "raw");
    write_raw(w, m);
}

void write_error_members(json_writer& w, const catalog_error& e) {
    key(w, "code");
    w.Uint(e.code);
    key(w, "message");
    if (e.message)
        string_value(w, byte_text(*e.message));
    else
        w.Null();
    key(w, "position");
    if (e.position)
        w.Int64(*e.position);
    else
        w.Null();
    key(w, "entry_start");
    if (e.entry_start)
        w.Int64(*e.entry_start);
    else
        w.Null();
    key(w, "nr");
    if (e.nr)
        w.Uint64(*e.nr);
    else
        w.Null();
}
