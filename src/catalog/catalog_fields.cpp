/*
 * Turns a catalog's file and module records into field values, one small function per field,
 * without changing the record. Each function either picks a stored value or has a text helper
 * shape it, and wraps the result as a string, a number, a truth value, a list or a record. What a
 * record does not hold comes out as null, so that it stays distinct from zero and from an empty
 * list. Before that, compile-time checks go over the table of fields and stop the build when the
 * places of the JSON members clash or leave a gap.
 */
#include "catalog/catalog_fields.hpp"

#include "catalog/field_texts.hpp"
#include "library/module_kind.hpp"
#include "library/param_code.hpp"
#include "text/format.hpp"

namespace {
// Every member of a JSON record has one place, and the places leave no gap: each place from 1 to
// the number of members is held by exactly one field. The places are counted rather than the
// empty slots of json_members() looked for, as g++ under -fsanitize=undefined takes no comparison
// of a row's address with nullptr as a constant expression.
template <field_record record, field_output output = in_json> constexpr bool places_are_whole() {
    // Places 1, 2, 2 give a count of 3 and fail at place 2 with two holders; places 1, 2, 4 fail
    // at place 3 with none.
    constexpr std::size_t count = fields_in(record, output);
    for (std::size_t place = 1; place <= count; ++place) {
        std::size_t holders = 0;
        for (const catalog_field& f : catalog_fields)
            if (f.record == record && (f.outputs & output) && f.json_place == place) ++holders;
        if (holders != 1) return false;
    }
    return true;
}
static_assert(places_are_whole<field_record::file>());
// The members with in_json_end are numbered from 1 on their own, apart from the in_json members of
// the same record.
static_assert(places_are_whole<field_record::file, in_json_end>());
static_assert(places_are_whole<field_record::module>());

// The gate for fields that come from the descriptor proper. Fields that a SUM entry has too, such
// as the object stamp and the size, do not ask it.
bool named(const catalog_module& m) {
    return !is_sum(m.entry.d.work);
}

// A descriptor's number as a field: none for a SUM entry, which does not hold it.
field_value named_number(const catalog_module& m, unsigned value) {
    return named(m) ? field_value::integer(value) : field_value::null();
}

field_value optional_text(const std::optional<field_text>& text) {
    return text ? field_value::string(text->view()) : field_value::null();
}

field_value name_value(std::string_view bytes) {
    return field_value::string(byte_text(bytes));
}

// A name of a report's column without the blanks that pad it.
field_value column_name(std::string_view column) {
    padded_text t = padded(column);
    return field_value::string(std::string_view(t.text, t.size));
}

// A field of a time stamp: its digits with zeros in front to `width` characters, a sign among
// them (a negative year, which no file has, keeps its "-").
char* put_stamp_field(char* at, int value, unsigned width) {
    // A value that is not negative fits unsigned unchanged.
    if (value >= 0) return put_zero_padded(at, static_cast<unsigned>(value), width);
    *at++ = '-';
    // The value is widened before it is negated in unsigned arithmetic, so even the lowest int has
    // its magnitude without overflow. The sign uses up one character of the width: -5 in width 4
    // gives "-005".
    return put_zero_padded(at, 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value)),
                           width - 1);
}

// yyyy-mm-ddThh:mm:ssZ.
std::string time_text_of(const utc_time& t) {
    // Room for the worst case: six numbers of at most 11 characters with their sign, and six
    // separators, make 72. No terminator is written; the end pointer gives the length.
    char text[80];
    char* at = put_stamp_field(text, t.year, 4);
    *at++ = '-';
    at = put_stamp_field(at, t.month, 2);
    *at++ = '-';
    at = put_stamp_field(at, t.day, 2);
    *at++ = 'T';
    at = put_stamp_field(at, t.hour, 2);
    *at++ = ':';
    at = put_stamp_field(at, t.minute, 2);
    *at++ = ':';
    at = put_stamp_field(at, t.second, 2);
    *at++ = 'Z';
    return std::string(text, at);
}

// Appends without looking for a member of the same name, so the order of the calls is the order of
// the members.
void member(field_value& record, std::string_view name, field_value value) {
    record.members.emplace_back(name, std::move(value));
}
} // namespace

namespace field_decode {
field_value path(const catalog_file& f) {
    return field_value::string(f.path_utf8.utf8);
}
// Given only when the path is not valid UTF-8. The hex digits come from the path's own bytes, not
// from the converted text that path() shows.
field_value path_hex(const catalog_file& f) {
    return f.path_utf8.valid ? field_value::null() : field_value::string(hex_bytes(f.path));
}
field_value file_kind(const catalog_file& f) {
    return field_value::string(f.image ? "image" : "library");
}
field_value bytes(const catalog_file& f) {
    return f.bytes ? field_value::integer(*f.bytes) : field_value::null();
}
field_value modified(const catalog_file& f) {
    return f.modified ? field_value::string(time_text_of(*f.modified)) : field_value::null();
}

field_value file_digest(const catalog_file& f) {
    return f.digest_known ? field_value::string(digest_text(f.digest)) : field_value::null();
}
// Null says that the number is not known, 0 that there are no such bytes.
field_value trailing_bytes(const catalog_file& f) {
    return f.trailing.known ? field_value::integer(f.trailing.bytes) : field_value::null();
}

field_value nr(const catalog_module& m) {
    return field_value::integer(static_cast<std::int64_t>(m.nr));
}
field_value entry_start(const catalog_module& m) {
    return field_value::integer(m.entry.entry_start);
}
// A kind past the end of the name table is given as its number, so this field can be a string or
// an integer.
field_value kind(const catalog_module& m) {
    std::uint16_t work = m.entry.d.work;
    return work < std::size(kind_names) ? field_value::string(kind_names[work])
                                        : field_value::integer(work);
}
field_value name(const catalog_module& m) {
    return named(m) ? name_value(name_text(m.entry.d.name)) : field_value::null();
}
// Null for two reasons: a SUM entry, or a date word that date_text() gives no text for.
field_value source_date(const catalog_module& m) {
    return named(m) ? optional_text(date_text(m.entry.d.source_date)) : field_value::null();
}
field_value source_time(const catalog_module& m) {
    return named(m) ? field_value::string(time_text(m.entry.d.source_time)) : field_value::null();
}
field_value source(const catalog_module& m) {
    const module_descriptor& d = m.entry.d;
    return named(m) ? optional_text(stamp_text(d.source_date, d.source_time)) : field_value::null();
}
// No test for a SUM entry here or in the next two fields: object_words() picks the words to read
// for whichever module it is given.
field_value object_date(const catalog_module& m) {
    return optional_text(date_text(object_words(m).date));
}
field_value object_time(const catalog_module& m) {
    return field_value::string(time_text(object_words(m).time));
}
field_value object(const catalog_module& m) {
    stamp_words words = object_words(m);
    return optional_text(stamp_text(words.date, words.time));
}
field_value time_mark_ok(const catalog_module& m) {
    return field_value::boolean(time_mark_valid(m));
}
field_value version(const catalog_module& m) {
    const module_descriptor& d = m.entry.d;
    return named(m) ? field_value::string(point_number_text(d.version_major, d.version_minor))
                    : field_value::null();
}
field_value compiler(const catalog_module& m) {
    return named(m) ? field_value::string(compiler_name(m.entry.d.compiler_id))
                    : field_value::null();
}
field_value release(const catalog_module& m) {
    const module_descriptor& d = m.entry.d;
    return named(m) ? field_value::string(point_number_text(d.release_major, d.release_minor))
                    : field_value::null();
}
field_value version_major(const catalog_module& m) {
    return named_number(m, m.entry.d.version_major);
}
field_value version_minor(const catalog_module& m) {
    return named_number(m, m.entry.d.version_minor);
}
// The number after compiler_bits(), not the stored word as it is.
field_value compiler_id(const catalog_module& m) {
    return named_number(m, compiler_bits(m.entry.d.compiler_id));
}
field_value release_major(const catalog_module& m) {
    return named_number(m, m.entry.d.release_major);
}
field_value release_minor(const catalog_module& m) {
    return named_number(m, m.entry.d.release_minor);
}
// The descriptor's length and the code's, for a SUM entry as well; a descriptor of 100 bytes with
// 1024 of code gives 1124.
field_value size(const catalog_module& m) {
    return field_value::integer(m.entry.d.des_length + code_length_of(m.entry.d));
}
// Null when the parameters were not read, an empty list when they were read and there are none.
field_value params(const catalog_module& m) {
    if (!m.params_read) return field_value::null();
    field_value list = field_value::list();
    for (std::uint16_t i = 0; i < m.params.count; ++i) {
        const param_pair& pair = m.params.pairs[i];
        decoded_param param = decode_param(pair.param_code);
        field_value record = field_value::record();
        // The mask keeps the index within 0 to 7, so the table of kinds must have eight rows.
        member(record, "kind", column_name(param_kind_text[param.kind & 7]));
        // Classes count from 1 and the table from 0: class 1 is row 0. Class 0 and those past the
        // table have no row and get the prefix with their number instead.
        if (param.param_class >= 1 && param.param_class <= std::size(param_class_text))
            member(record, "class", column_name(param_class_text[param.param_class - 1]));
        else
            member(record, "class",
                   field_value::string(std::string(param_class_prefix) +
                                       std::string(int_text(param.param_class).view())));
        member(record, "size", field_value::integer(pair.param_size));
        list.items.push_back(std::move(record));
    }
    return list;
}
// The count the descriptor states, which is there even when params() is null because the list was
// not read.
field_value nparams(const catalog_module& m) {
    return named(m) ? field_value::integer(m.entry.d.nparams) : field_value::null();
}
field_value externals(const catalog_module& m) {
    if (!m.library) return field_value::null();
    field_value list = field_value::list();
    list.items.reserve(m.externals.size());
    for (const external_record& e : m.externals) {
        field_value record = field_value::record();
        member(record, "name", name_value(name_text(e.ext_name)));
        member(record, "uses", field_value::integer(e.ext_uses));
        member(record, "nparams", field_value::integer(e.ext_nparams));
        list.items.push_back(std::move(record));
    }
    return list;
}
// Counts the records held in the list, not the number that the descriptor claims, so it agrees
// with the length of externals().
field_value externals_count(const catalog_module& m) {
    return m.library ? field_value::integer(static_cast<std::int64_t>(m.externals.size()))
                     : field_value::null();
}
field_value tail_count(const catalog_module& m) {
    return m.library ? field_value::integer(m.tail_count) : field_value::null();
}
field_value code_digest(const catalog_module& m) {
    return field_value::string(digest_text(m.code_digest));
}
field_value entry_digest(const catalog_module& m) {
    return m.entry_digest_known ? field_value::string(digest_text(m.entry_digest))
                                : field_value::null();
}
// An empty list, not null, when there are no warnings. The texts go through the same byte
// conversion as names.
field_value warnings(const catalog_module& m) {
    field_value list = field_value::list();
    for (const std::string& w : m.warnings)
        list.items.push_back(name_value(w));
    return list;
}
field_value raw(const catalog_module& m) {
    field_value record = field_value::record();
    // The visitor sets the names and their order. A word that is not held stays in the record as a
    // null member, so its value is not mistaken for a real one.
    visit_raw_words(m, [&](std::string_view name, std::uint16_t value, bool held) {
        member(record, name, held ? field_value::integer(value) : field_value::null());
    });
    return record;
}
} // namespace field_decode
