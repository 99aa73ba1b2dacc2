#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalog/catalog_walk.hpp"
#include "catalog/catalog_writer.hpp"
#include "catalog/field_value.hpp"
#include "library/descriptor_words.hpp"
#include "library/module_kind.hpp"

// Every field of the catalog's file and module records, declared once: the writers lay out what
// this table names, in its order, and the comparison compares what it decodes.

enum class field_type : std::uint8_t {
    integer,
    text,
    date,
    time,
    timestamp,
    boolean,
    digest,
    records, // a list of records (or of texts, for the warnings)
    words,   // one record of named words (the descriptor as stored)
};

enum class field_record : std::uint8_t { file, module };

// Which outputs carry a field. A flat output (CSV, TSV) writes a list as the number of its items.
enum field_output : std::uint8_t {
    in_json = 1, // the JSON document's and JSON Lines' records
    in_flat = 2, // a column of the one-row-per-module outputs
    // A file's member known only once its walk has ended: the JSON document's file object has it
    // behind the modules, JSON Lines in the record that closes the file. The flat outputs, whose
    // rows go out before it is known, do not carry it.
    in_json_end = 4,
};

struct catalog_field {
    std::string_view name;
    field_record record;
    field_type type;
    std::string_view null_when; // empty: never null
    std::string_view description;
    std::uint8_t outputs;
    // Where the member stands in its JSON record (from 1, counted in its record; a file's members
    // at its end are counted apart), 0 where the field is not a member: the flat columns keep the
    // table's order, the JSON records have the order they were published with, which puts size
    // before the stamps.
    std::uint8_t json_place;
    field_value (*of_file)(const catalog_file&);
    field_value (*of_module)(const catalog_module&);
    // A list's column in the flat outputs, the number of its items, where the list need not be
    // decoded whole to count them.
    field_value (*count_of_module)(const catalog_module&) = nullptr;
    // The first version of the catalog's layout that has the member: a saved catalog of an
    // earlier one lacks it, one of this version or a later one is to carry it.
    std::uint8_t since = 1;

    bool nullable() const { return !null_when.empty(); }
    field_value decode(const catalog_file& f, const catalog_module& m) const {
        return record == field_record::file ? of_file(f) : of_module(m);
    }
    // The value a flat output's column writes (see put_flat_value).
    field_value decode_flat(const catalog_file& f, const catalog_module& m) const {
        return count_of_module ? count_of_module(m) : decode(f, m);
    }
};

// The descriptor's words as stored, in their order, each handed to `word(name, value, held)`:
// `held` is false for a word that a SUM entry does not hold (it holds only the first five).
template <class visitor> void visit_raw_words(const catalog_module& m, visitor&& word) {
    visit_descriptor_words(m.entry.d, m.stamp, word);
}

// The decodings, one a field.
namespace field_decode {
field_value path(const catalog_file& f);
field_value path_hex(const catalog_file& f);
field_value file_kind(const catalog_file& f);
field_value bytes(const catalog_file& f);
field_value modified(const catalog_file& f);
field_value file_digest(const catalog_file& f);
field_value trailing_bytes(const catalog_file& f);

field_value nr(const catalog_module& m);
field_value entry_start(const catalog_module& m);
field_value kind(const catalog_module& m);
field_value name(const catalog_module& m);
field_value source_date(const catalog_module& m);
field_value source_time(const catalog_module& m);
field_value source(const catalog_module& m);
field_value object_date(const catalog_module& m);
field_value object_time(const catalog_module& m);
field_value object(const catalog_module& m);
field_value time_mark_ok(const catalog_module& m);
field_value version(const catalog_module& m);
field_value version_major(const catalog_module& m);
field_value version_minor(const catalog_module& m);
field_value compiler(const catalog_module& m);
field_value compiler_id(const catalog_module& m);
field_value release(const catalog_module& m);
field_value release_major(const catalog_module& m);
field_value release_minor(const catalog_module& m);
field_value size(const catalog_module& m);
field_value params(const catalog_module& m);
field_value nparams(const catalog_module& m);
field_value externals(const catalog_module& m);
field_value externals_count(const catalog_module& m);
field_value tail_count(const catalog_module& m);
field_value code_digest(const catalog_module& m);
field_value entry_digest(const catalog_module& m);
field_value warnings(const catalog_module& m);
field_value raw(const catalog_module& m);
} // namespace field_decode

namespace field_rows {
using enum field_type;
using enum field_record;
constexpr std::uint8_t both = in_json | in_flat;
constexpr std::string_view sum_entry = "a SUM entry";

inline constexpr catalog_field table[] = {
    {"path", file, text, "", "the name as given, as UTF-8; invalid bytes as U+FFFD", both, 1,
     field_decode::path, nullptr},
    {"kind", file, text, "", "library or image", in_json, 3, field_decode::file_kind, nullptr},
    {"bytes", file, integer, "a pipe, or a file that could not be opened", "the file's size",
     in_json, 4, field_decode::bytes, nullptr},
    {"modified", file, timestamp, "the time is not known", "last change, UTC", in_json, 5,
     field_decode::modified, nullptr},
    {"digest", file, digest, "a pipe, or a file that could not be opened or read",
     "XXH3-128 of the file's bytes", in_json, 6, field_decode::file_digest, nullptr, nullptr, 2},

    {"nr", module, integer, "", "the module's place in its file, from 1", both, 1, nullptr,
     field_decode::nr},
    {"entry_start", module, integer, "", "the offset of the entry's first byte", both, 2, nullptr,
     field_decode::entry_start},
    {"kind", module, text, "", "the kind word, or the work word's number where it names no kind",
     both, 3, nullptr, field_decode::kind},
    {"name", module, text, sum_entry, "the name, each byte as the code point of its number", both,
     4, nullptr, field_decode::name},
    {"source_date", module, date, "a SUM entry, or the word names no calendar day",
     "the day the source was compiled", both, 6, nullptr, field_decode::source_date, nullptr, 2},
    {"source_time", module, time, sum_entry,
     "the hour and minute the source was compiled, as stored (not always a time of day)", both, 7,
     nullptr, field_decode::source_time, nullptr, 2},
    {"source", module, timestamp, "a SUM entry, or the date or the time is not valid",
     "when the source was compiled", both, 8, nullptr, field_decode::source},
    {"object_date", module, date, "the word names no calendar day",
     "the object stamp's day (a DATA module's from its entry words)", both, 9, nullptr,
     field_decode::object_date, nullptr, 2},
    {"object_time", module, time, "",
     "the object stamp's hour and minute, as stored (not always a time of day)", both, 10, nullptr,
     field_decode::object_time, nullptr, 2},
    {"object", module, timestamp, "the date or the time is not valid",
     "the object stamp (a DATA module's from its entry words)", both, 11, nullptr,
     field_decode::object},
    {"time_mark_ok", module, boolean, "", "whether the object time carries the valid time mark",
     in_json, 12, nullptr, field_decode::time_mark_ok},
    {"version", module, text, sum_entry, "major.minor", both, 13, nullptr, field_decode::version},
    {"version_major", module, integer, sum_entry, "the version's major number", both, 14, nullptr,
     field_decode::version_major, nullptr, 2},
    {"version_minor", module, integer, sum_entry, "the version's minor number", both, 15, nullptr,
     field_decode::version_minor, nullptr, 2},
    {"compiler", module, text, sum_entry, "the compiler named by the three compiler bits", both, 16,
     nullptr, field_decode::compiler},
    {"compiler_id", module, integer, sum_entry, "the three compiler bits", both, 17, nullptr,
     field_decode::compiler_id, nullptr, 2},
    {"release", module, text, sum_entry, "major.minor", both, 18, nullptr, field_decode::release},
    {"release_major", module, integer, sum_entry, "the release's major number (five bits)", both,
     19, nullptr, field_decode::release_major, nullptr, 2},
    {"release_minor", module, integer, sum_entry, "the release's minor number", both, 20, nullptr,
     field_decode::release_minor, nullptr, 2},
    {"size", module, integer, "", "the descriptor and code bytes", both, 5, nullptr,
     field_decode::size},
    {"params", module, records, "the list lies where the walk does not reach it",
     "the parameter list: kind, class and size of each", in_json, 21, nullptr,
     field_decode::params},
    {"nparams", module, integer, sum_entry, "the descriptor's parameter count", in_flat, 0, nullptr,
     field_decode::nparams},
    {"externals", module, records, "an image file, which has no externals",
     "the externals records: name, uses and nparams", both, 22, nullptr, field_decode::externals,
     field_decode::externals_count},
    {"tail_count", module, integer, "an image file", "the count that opens the externals tail",
     both, 23, nullptr, field_decode::tail_count},
    {"code_digest", module, digest, "", "XXH3-128 of the code bytes", both, 24, nullptr,
     field_decode::code_digest},
    {"entry_digest", module, digest, "a pipe, which cannot be read again",
     "XXH3-128 of the entry's bytes from entry_start to its end", both, 25, nullptr,
     field_decode::entry_digest, nullptr, 2},
    {"warnings", module, records, "", "what looked wrong in the entry", in_json, 26, nullptr,
     field_decode::warnings},
    {"raw", module, words, "", "every descriptor word as stored", in_json, 27, nullptr,
     field_decode::raw},
    // Last of the flat outputs' columns, so that the columns before it keep their places.
    {"path_hex", file, text, "the name is valid UTF-8",
     "the bytes of the name where they are not valid UTF-8", both, 2, field_decode::path_hex,
     nullptr},
    {"trailing_bytes", file, integer, "a pipe, or a file that could not be read to its end mark",
     "the bytes behind the end mark's word; 0 where the file ends there or behind its last entry",
     in_json_end, 1, field_decode::trailing_bytes, nullptr, nullptr, 2},
};
} // namespace field_rows

inline constexpr auto& catalog_fields = field_rows::table;
inline constexpr std::size_t catalog_field_count = std::size(field_rows::table);

// The table's row of a field, by its record and name; a name the table lacks does not compile
// where it is asked for at compile time.
constexpr const catalog_field& field_named(field_record record, std::string_view name) {
    for (const catalog_field& f : catalog_fields)
        if (f.record == record && f.name == name) return f;
    throw "no such field";
}

// The number of fields a record carries in `output`.
constexpr std::size_t fields_in(field_record record, field_output output) {
    std::size_t n = 0;
    for (const catalog_field& f : catalog_fields)
        n += f.record == record && (f.outputs & output) ? 1 : 0;
    return n;
}

// The fields of a record's JSON object, in their places: by default those written as the record
// begins, with in_json_end those of a file written at its end.
template <field_record record, field_output output = in_json> constexpr auto json_members() {
    constexpr std::size_t count = fields_in(record, output);
    std::array<const catalog_field*, count> members{};
    for (const catalog_field& f : catalog_fields)
        if (f.record == record && (f.outputs & output)) members[f.json_place - 1] = &f;
    return members;
}

// The columns of the flat outputs, in the table's order.
constexpr auto flat_columns() {
    std::array<const catalog_field*,
               fields_in(field_record::file, in_flat) + fields_in(field_record::module, in_flat)>
        columns{};
    std::size_t at = 0;
    for (const catalog_field& f : catalog_fields)
        if (f.outputs & in_flat) columns[at++] = &f;
    return columns;
}

// The place (from 0) of a member in its record's JSON object.
constexpr std::size_t json_place_of(field_record record, std::string_view name) {
    return field_named(record, name).json_place - 1u;
}

// A member's key as a JSON record writes it behind the member before: ,"name": (no escaping: the
// names are letters and underscores).
template <std::size_t size> struct member_key {
    char text[size]{};
    static constexpr std::size_t length = size;
};
template <field_record record, std::size_t place> constexpr auto json_key() {
    constexpr std::string_view name = json_members<record>()[place]->name;
    member_key<name.size() + 4> key;
    key.text[0] = ',';
    key.text[1] = '"';
    for (std::size_t i = 0; i < name.size(); ++i)
        key.text[2 + i] = name[i];
    key.text[name.size() + 2] = '"';
    key.text[name.size() + 3] = ':';
    return key;
}
