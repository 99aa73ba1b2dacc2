#include "catalog/json_records.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "catalog/catalog_fields.hpp"
#include "catalog/field_texts.hpp"
#include "library/descriptor_words.hpp"
#include "library/module_kind.hpp"
#include "library/param_code.hpp"
#include "text/format.hpp"

namespace {
// A member name, its length known when the code is compiled.
template <std::size_t size> void key(json_writer& w, const char (&name)[size]) {
    w.fixed_key(name);
}

void string_value(json_writer& w, std::string_view text) {
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

template <std::size_t size> char* put_fixed(char* at, const char (&text)[size]) {
    std::memcpy(at, text, size - 1);
    return at + size - 1;
}

char* put_stamp(char* at, std::uint16_t date, std::uint16_t time) {
    *at = '"';
    if (char* end = put_stamp_text(at + 1, date, time)) {
        *end = '"';
        return end + 1;
    }
    return put_fixed(at, "null");
}

char* put_json_date(char* at, std::uint16_t date) {
    *at = '"';
    if (char* end = put_date_text(at + 1, date)) {
        *end = '"';
        return end + 1;
    }
    return put_fixed(at, "null");
}

char* put_json_time(char* at, std::uint16_t time) {
    *at = '"';
    char* end = put_time_text(at + 1, time);
    *end = '"';
    return end + 1;
}

char* put_digest(char* at, const unsigned char (&digest)[16]) {
    *at = '"';
    at = put_digest_text(at + 1, digest);
    *at = '"';
    return at + 1;
}

char* put_point_number(char* at, std::uint8_t major, std::uint8_t minor) {
    *at++ = '"';
    at = put_unsigned(at, major);
    *at++ = '.';
    at = put_unsigned(at, minor);
    *at++ = '"';
    return at;
}

// A name as the catalog shows it (see json_writer::name), as a JSON string.
std::string name_json(std::string_view bytes) {
    return json_string(ascii_only(bytes) ? std::string(bytes) : byte_text(bytes));
}

// The most a name takes as a JSON string: each byte two bytes of UTF-8, each escaped at worst.
constexpr std::size_t name_bound = 12 * 12 + 2;

#if !defined(__SSE2__)
// Whether the first `n` bytes of a 12-byte name are plain (see plain_name): eight bytes, then
// four, each tested at once, with the bytes past the name taken as a plain letter.
bool plain_field(const char (&field)[12], std::size_t n) {
    if constexpr (std::endian::native != std::endian::little) {
        return plain_name(std::string_view(field, n));
    } else {
        constexpr std::uint64_t ones = 0x0101010101010101ull, high = 0x80 * ones,
                                low7 = 0x7F * ones, letters = 'A' * ones;
        // The top bit of every byte that is not plain: above 0x7E, below a blank, '"' or '\'.
        auto odd_bytes = [&](std::uint64_t x) {
            std::uint64_t seven = x & low7;
            std::uint64_t control = ~(seven + (0x80 - 0x20) * ones);
            std::uint64_t del = seven + ones;
            return (x | control | del | zero_bytes(x ^ ('"' * ones)) |
                    zero_bytes(x ^ ('\\' * ones))) &
                   high;
        };
        auto kept = [](std::size_t count) {
            return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
        };
        std::uint64_t head = 0, tail = 0;
        std::memcpy(&head, field, 8);
        std::memcpy(&tail, field + 8, 4);
        // The common name is plain in all twelve bytes, padding and all.
        tail |= letters & ~std::uint64_t{0xFFFFFFFF};
        if ((odd_bytes(head) | odd_bytes(tail)) == 0) return true;
        std::uint64_t head_kept = kept(n), tail_kept = kept(n > 8 ? n - 8 : 0);
        head = (head & head_kept) | (letters & ~head_kept);
        tail = (tail & tail_kept) | (letters & ~tail_kept);
        return (odd_bytes(head) | odd_bytes(tail)) == 0;
    }
}

#endif

// A name that needs escaping, out of line: the common plain name takes no frame for the string.
[[gnu::noinline]] char* put_escaped_name(char* at, std::string_view name) {
    std::string json = name_json(name);
    std::memcpy(at, json.data(), json.size());
    return at + json.size();
}

#if defined(__SSE2__)
// A 12-byte name as a JSON string: its bytes as they stand when they are plain, else escaped. The
// name is tested in one vector: its end (the first '#') and its odd bytes (see plain_name), each
// as a mask of lanes, the four lanes past the field holding a plain letter.
char* put_name(char* at, const char (&field)[12]) {
    std::uint64_t head = 0;
    std::uint32_t tail = 0;
    std::memcpy(&head, field, 8);
    std::memcpy(&tail, field + 8, 4);
    __m128i lanes = _mm_set_epi64x(static_cast<long long>(0x4141414100000000ull | tail),
                                   static_cast<long long>(head));
    auto mask = [](__m128i lane_test) {
        return static_cast<unsigned>(_mm_movemask_epi8(lane_test));
    };
    unsigned ends = mask(_mm_cmpeq_epi8(lanes, _mm_set1_epi8('#'))) | 1u << 12;
    unsigned n = static_cast<unsigned>(std::countr_zero(ends));
    // Signed lanes: a byte above 0x7F is below 0x20 here, so one compare finds it with the
    // control bytes.
    unsigned odd = ~mask(_mm_cmpgt_epi8(lanes, _mm_set1_epi8(0x1F))) |
                   mask(_mm_cmpeq_epi8(lanes, _mm_set1_epi8(0x7F))) |
                   mask(_mm_cmpeq_epi8(lanes, _mm_set1_epi8('"'))) |
                   mask(_mm_cmpeq_epi8(lanes, _mm_set1_epi8('\\')));
    if ((odd & ((1u << n) - 1)) != 0) return put_escaped_name(at, std::string_view(field, n));
    *at = '"';
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 1), lanes);
    at[n + 1] = '"';
    return at + n + 2;
}
#else
// A 12-byte name as a JSON string: its bytes as they stand when they are plain, else escaped.
char* put_name(char* at, const char (&field)[12]) {
    std::size_t n = name_length(field);
    if (plain_field(field, n)) {
        *at = '"';
        std::memcpy(at + 1, field, 12);
        at[n + 1] = '"';
        return at + n + 2;
    }
    return put_escaped_name(at, std::string_view(field, n));
}
#endif

// The longest parameter object: {"kind":"inspect","class":"class_16383","size":65535}.
constexpr std::size_t param_bound = 64;

char* put_params(char* at, const catalog_module& m) {
    if (!m.params_read) return put_fixed(at, "null");
    *at++ = '[';
    for (std::uint16_t i = 0; i < m.params.count; ++i) {
        const param_pair& pair = m.params.pairs[i];
        decoded_param param = decode_param(pair.param_code);
        if (i > 0) *at++ = ',';
        at = put_fixed(at, "{\"kind\":\"");
        at = put_param_kind_name(at, param.kind);
        at = put_fixed(at, "\",\"class\":\"");
        at = put_param_class_name(at, param.param_class);
        at = put_fixed(at, "\",\"size\":");
        at = put_unsigned(at, pair.param_size);
        *at++ = '}';
    }
    *at++ = ']';
    return at;
}

// The kind words and the compiler names as JSON strings.
constexpr auto quoted_kinds = padded_table(kind_names, true);
constexpr auto quoted_compilers = padded_table(compiler_names, true);

// The places of the module members in the field table's JSON order, and their keys.
constexpr auto module_members = json_members<field_record::module>();
constexpr std::size_t externals_place = json_place_of(field_record::module, "externals");
constexpr std::size_t warnings_place = json_place_of(field_record::module, "warnings");

// A member's key, from the field table, behind the member before it.
template <std::size_t place> char* put_key(char* at) {
    static constexpr auto key = json_key<field_record::module, place>();
    std::memcpy(at, key.text, key.length);
    return at + key.length;
}

// The most a member laid out from its type takes beside its key: a number, or a text of the
// catalog's own making (a date, a time, a digest) in quotes.
constexpr std::size_t typed_value_bound = 48;

// The bound of the members from `first` to `last` beside what each piece's own layout takes: the
// keys, and room for any member laid out from its type.
constexpr std::size_t members_bound(std::size_t first, std::size_t last) {
    std::size_t bound = 0;
    for (std::size_t place = first; place < last; ++place)
        bound += module_members[place]->name.size() + 4 + typed_value_bound;
    return bound;
}

// A member whose value is a number, a boolean or a text of the catalog's own making, laid out
// from the table's decoding: for a member that is not laid out by hand (today every member is).
[[maybe_unused]] char* put_typed_value(char* at, const field_value& value) {
    switch (value.what) {
    case field_value::kind::integer:
        return put_decimal(at, value.number);
    case field_value::kind::boolean:
        return value.flag ? put_fixed(at, "true") : put_fixed(at, "false");
    case field_value::kind::text:
        *at = '"';
        std::memcpy(at + 1, value.text.data(), value.text.size());
        at[value.text.size() + 1] = '"';
        return at + value.text.size() + 2;
    default:
        return put_fixed(at, "null");
    }
}

char* put_raw_words(char* at, const catalog_module& m);

// A member's value: laid out by hand where it is hot or may need escaping, otherwise from the
// table's decoding by its type (numbers, booleans, dates, times and digests need no escaping).
template <std::size_t place>
[[gnu::always_inline]] inline char* put_member_value(char* at, const catalog_module& m) {
    constexpr const catalog_field& field = *module_members[place];
    const module_descriptor& d = m.entry.d;
    bool named = !is_sum(d.work);
    if constexpr (field.name == "entry_start") {
        return put_decimal(at, m.entry.entry_start);
    } else if constexpr (field.name == "kind") {
        return d.work < std::size(quoted_kinds) ? put_padded(at, quoted_kinds[d.work])
                                                : put_unsigned(at, d.work);
    } else if constexpr (field.name == "name") {
        return named ? put_name(at, d.name) : put_fixed(at, "null");
    } else if constexpr (field.name == "size") {
        return put_decimal(at, d.des_length + code_length_of(d));
    } else if constexpr (field.name == "source") {
        return named ? put_stamp(at, d.source_date, d.source_time) : put_fixed(at, "null");
    } else if constexpr (field.name == "source_date") {
        return named ? put_json_date(at, d.source_date) : put_fixed(at, "null");
    } else if constexpr (field.name == "source_time") {
        return named ? put_json_time(at, d.source_time) : put_fixed(at, "null");
    } else if constexpr (field.name == "object_date") {
        return put_json_date(at, object_words(m).date);
    } else if constexpr (field.name == "object_time") {
        return put_json_time(at, object_words(m).time);
    } else if constexpr (field.name == "object") {
        stamp_words words = object_words(m);
        return put_stamp(at, words.date, words.time);
    } else if constexpr (field.name == "time_mark_ok") {
        return time_mark_valid(m) ? put_fixed(at, "true") : put_fixed(at, "false");
    } else if constexpr (field.name == "version") {
        return named ? put_point_number(at, d.version_major, d.version_minor)
                     : put_fixed(at, "null");
    } else if constexpr (field.name == "version_major") {
        return named ? put_unsigned(at, d.version_major) : put_fixed(at, "null");
    } else if constexpr (field.name == "version_minor") {
        return named ? put_unsigned(at, d.version_minor) : put_fixed(at, "null");
    } else if constexpr (field.name == "compiler_id") {
        return named ? put_unsigned(at, compiler_bits(d.compiler_id)) : put_fixed(at, "null");
    } else if constexpr (field.name == "release_major") {
        return named ? put_unsigned(at, d.release_major) : put_fixed(at, "null");
    } else if constexpr (field.name == "release_minor") {
        return named ? put_unsigned(at, d.release_minor) : put_fixed(at, "null");
    } else if constexpr (field.name == "compiler") {
        return named ? put_padded(at, quoted_compilers[compiler_bits(d.compiler_id)])
                     : put_fixed(at, "null");
    } else if constexpr (field.name == "release") {
        return named ? put_point_number(at, d.release_major, d.release_minor)
                     : put_fixed(at, "null");
    } else if constexpr (field.name == "params") {
        return put_params(at, m);
    } else if constexpr (field.name == "tail_count") {
        return m.library ? put_unsigned(at, m.tail_count) : put_fixed(at, "null");
    } else if constexpr (field.name == "code_digest") {
        return put_digest(at, m.code_digest);
    } else if constexpr (field.name == "entry_digest") {
        return m.entry_digest_known ? put_digest(at, m.entry_digest) : put_fixed(at, "null");
    } else if constexpr (field.name == "raw") {
        return put_raw_words(at, m);
    } else {
        static_assert(field.type != field_type::text && field.type != field_type::records &&
                          field.type != field_type::words,
                      "a text or a list may need escaping: lay the member out by hand");
        return put_typed_value(at, field.of_module(m));
    }
}

// The members from place `first` up to `last`, each with its key.
template <std::size_t first, std::size_t last>
[[gnu::always_inline]] inline char* put_members(char* at, const catalog_module& m) {
    if constexpr (first < last) {
        at = put_key<first>(at);
        at = put_member_value<first>(at, m);
        return put_members<first + 1, last>(at, m);
    } else {
        return at;
    }
}

// The members from entry_start to params, and the opening of externals.
char* put_scalars(char* at, const catalog_module& m) {
    at = put_members<1, externals_place>(at, m);
    at = put_key<externals_place>(at);
    return m.library ? put_fixed(at, "[") : put_fixed(at, "null");
}

// The longest external beside its name: ,{"name":,"uses":65535,"nparams":65535}.
constexpr std::size_t external_bound = 48 + name_bound;

char* put_external(char* at, const external_record& record, bool first) {
    if (!first) *at++ = ',';
    at = put_fixed(at, "{\"name\":");
    at = put_name(at, record.ext_name);
    at = put_fixed(at, ",\"uses\":");
    at = put_unsigned(at, record.ext_uses);
    at = put_fixed(at, ",\"nparams\":");
    at = put_unsigned(at, record.ext_nparams);
    *at++ = '}';
    return at;
}

// The close of externals, the members up to warnings (tail_count, code_digest) and the opening
// of warnings.
char* put_tail_members(char* at, const catalog_module& m) {
    if (m.library) *at++ = ']';
    at = put_members<externals_place + 1, warnings_place>(at, m);
    at = put_key<warnings_place>(at);
    *at++ = '[';
    return at;
}

// The close of warnings and the members behind it (raw).
char* put_raw(char* at, const catalog_module& m) {
    *at++ = ']';
    return put_members<warnings_place + 1, module_members.size()>(at, m);
}

// A raw word's key: ,"name": behind the word before it, the table's first behind `first`.
template <const auto& rows, std::size_t i, char first> constexpr auto word_key() {
    constexpr std::string_view name = std::get<i>(rows).name;
    member_key<name.size() + 4> key;
    key.text[0] = i == 0 ? first : ',';
    key.text[1] = '"';
    for (std::size_t c = 0; c < name.size(); ++c)
        key.text[2 + c] = name[c];
    key.text[name.size() + 2] = '"';
    key.text[name.size() + 3] = ':';
    return key;
}

// One word of a table with its key; null for a word that a SUM entry does not hold where the
// entry is one.
template <const auto& rows, std::size_t place, char first, class record>
[[gnu::always_inline]] inline char* put_word(char* at, const record& r, bool named) {
    constexpr auto& row = std::get<place>(rows);
    static constexpr auto key = word_key<rows, place, first>();
    std::memcpy(at, key.text, key.length);
    at += key.length;
    if (!row.held_by_sum && !named) return put_fixed(at, "null");
    return put_unsigned(at, std::uint16_t{row.of(r)});
}

// The words of one table with their keys, the first key behind `first`.
template <const auto& rows, char first, class record, std::size_t... place>
[[gnu::always_inline]] inline char* put_words(char* at, const record& r, bool named,
                                              std::index_sequence<place...>) {
    ((at = put_word<rows, place, first>(at, r, named)), ...);
    return at;
}

// Every descriptor word under its own name, then the object stamp's.
char* put_raw_words(char* at, const catalog_module& m) {
    bool named = !is_sum(m.entry.d.work);
    at = put_words<descriptor_words, '{'>(at, m.entry.d, named,
                                          std::make_index_sequence<descriptor_word_count>{});
    at = put_words<object_stamp_words, ','>(at, m.stamp, named,
                                            std::make_index_sequence<object_stamp_word_count>{});
    *at++ = '}';
    return at;
}
} // namespace

void write_file_members(json_writer& w, const catalog_file& f) {
    for (const catalog_field* field : json_members<field_record::file>()) {
        w.Key(field->name.data(), static_cast<rapidjson::SizeType>(field->name.size()));
        write_value(w, field->of_file(f));
    }
}

void write_file_end_members(json_writer& w, const catalog_file& f) {
    for (const catalog_field* field : json_members<field_record::file, in_json_end>()) {
        w.Key(field->name.data(), static_cast<rapidjson::SizeType>(field->name.size()));
        write_value(w, field->of_file(f));
    }
}

json_path json_path_of(std::string_view bytes) {
    path_text text = path_text_of(bytes);
    return {std::move(text.utf8), text.valid ? std::string() : hex_bytes(bytes)};
}

void write_path_members(json_writer& w, const json_path& path) {
    key(w, "path");
    w.text(path.utf8);
    if (path.hex.empty()) return;
    key(w, "path_hex");
    w.text(path.hex);
}

std::string path_members_json(const json_path& path) {
    std::string text = "\"path\":" + json_string(path.utf8);
    if (!path.hex.empty()) text += ",\"path_hex\":\"" + path.hex + '"';
    return text;
}

std::string json_string(std::string_view text) {
    rapidjson::StringBuffer escaped;
    json_text_writer writer(escaped);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(escaped.GetString(), escaped.GetSize());
}

// The record is laid out in pieces, each behind a bound on its size: every string but the names
// and the warnings is of the catalog's own making, with nothing to escape.
void put_module_members(piece_room& room, const catalog_module& m) {
    // A room that gives nothing (its output has failed) gives nothing from then on: the record is
    // left there, since every piece after would be dropped too.
    auto piece = [&room](std::size_t bound, auto&& fill) {
        char* at = room.open(bound);
        if (at) room.close(fill(at));
        return at != nullptr;
    };
    // The externals go in batches, the first with the members before them, so that a common
    // module takes two pieces and no piece grows past a few kilobytes.
    constexpr std::size_t batch = 16;
    std::span<const external_record> externals = m.externals;
    auto put_batch = [&](char* at) {
        std::size_t count = std::min(batch, externals.size());
        bool first = externals.size() == m.externals.size();
        for (const external_record& record : externals.first(count)) {
            at = put_external(at, record, first);
            first = false;
        }
        externals = externals.subspan(count);
        return at;
    };
    constexpr std::size_t tail_bound = 100 + members_bound(externals_place, warnings_place + 1),
                          raw_bound =
                              700 + members_bound(warnings_place + 1, module_members.size());
    if (!piece(400 + members_bound(1, externals_place + 1) + name_bound +
                   param_bound * m.params.count +
                   external_bound * std::min(batch, externals.size()),
               [&](char* at) { return put_batch(put_scalars(at, m)); }))
        return;
    while (!externals.empty())
        if (!piece(external_bound * std::min(batch, externals.size()), put_batch)) return;
    if (m.warnings.empty()) {
        piece(tail_bound + raw_bound,
              [&](char* at) { return put_raw(put_tail_members(at, m), m); });
        return;
    }
    piece(tail_bound, [&](char* at) { return put_tail_members(at, m); });
    bool first = true;
    for (const std::string& warning : m.warnings) {
        std::string json = json_string(byte_text(warning));
        piece(json.size() + 1, [&](char* at) {
            if (!first) *at++ = ',';
            std::memcpy(at, json.data(), json.size());
            return at + json.size();
        });
        first = false;
    }
    piece(raw_bound, [&](char* at) { return put_raw(at, m); });
}

void write_module_members(json_writer& w, const catalog_module& m) {
    constexpr std::string_view nr = module_members[0]->name;
    w.Key(nr.data(), static_cast<rapidjson::SizeType>(nr.size()));
    w.Uint64(m.nr);
    put_module_members(w, m);
}

void write_error_members(json_writer& w, const catalog_error& e) {
    key(w, "code");
    w.Uint(e.code);
    key(w, "reason");
    string_value(w, byte_text(e.reason));
    key(w, "message");
    if (e.message)
        string_value(w, *e.message);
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
