/*
 * Finds which fields of two versions of a module differ, by either of two routes. compare_modules
 * decodes each field of both modules and compares the values; compare_packed compares bytes that
 * pack_module_members laid out beforehand, or that came in the same packed form. Both end by
 * dropping the decoded parts of a field that is itself listed. Bit i of each mask here, like slot
 * i of the packed members, stands for members[i], so masks can be combined with one another.
 */
#include "diff/diff_fields.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "catalog/catalog_fields.hpp"
#include "diff/packed_values.hpp"

namespace {
constexpr auto members = json_members<field_record::module>();
static_assert(members.size() <= max_module_members,
              "the members compared are kept as bits of one word");

// Fields the comparison leaves out: where a module stands.
bool compared(const catalog_field& field) {
    // Both shift for a module that merely stands behind an added or removed one, so comparing them
    // would report unchanged modules.
    return field.name != "nr" && field.name != "entry_start";
}

// The decoded parts of a field, each beside the field it is a part of.
struct part_of {
    std::string_view part, whole;
};
constexpr part_of parts[] = {
    {"source_date", "source"},   {"source_time", "source"},    {"object_date", "object"},
    {"object_time", "object"},   {"version_major", "version"}, {"version_minor", "version"},
    {"compiler_id", "compiler"}, {"release_major", "release"}, {"release_minor", "release"},
};
// Checked at compile time, since a misspelt or renamed field in the table would match nothing and
// its parts would show twice without any error.
constexpr bool parts_are_members() {
    for (const part_of& p : parts)
        if (field_named(field_record::module, p.part).record != field_record::module ||
            field_named(field_record::module, p.whole).record != field_record::module)
            return false;
    return true;
}
static_assert(parts_are_members());

// The parts of fields that differ too: the whole shows the change.
void leave_out_parts_of_changed(module_changes& changes) {
    auto changed = [&](std::string_view name) {
        return std::any_of(changes.fields.begin(), changes.fields.end(),
                           [&](const field_change& c) { return c.field == name; });
    };
    // One pass is enough, because no whole in the table is itself a part of another field: erasing
    // a part never removes a name that `changed` still has to find.
    std::erase_if(changes.fields, [&](const field_change& c) {
        return std::any_of(std::begin(parts), std::end(parts),
                           [&](const part_of& p) { return p.part == c.field && changed(p.whole); });
    });
}

// A digest that one side could not take (the entries of a pipe are not read again) tells
// nothing about the other: the fields both sides know decide.
bool unknown_on_a_side(const catalog_field& field, const field_value& a, const field_value& b) {
    return field.type == field_type::digest && (a.is_null() || b.is_null());
}

// A timestamp to the minute in its form with seconds.
void with_seconds(field_value& v) {
    // The packed form is compared byte by byte, so 2024-05-01T10:30 (16 characters) becomes
    // 2024-05-01T10:30:00 to equal the same time written with seconds. Longer texts and nulls stay
    // as they are.
    constexpr std::size_t to_the_minute = 16; // YYYY-MM-DDTHH:MM
    if (v.what == field_value::kind::text && v.text.size() == to_the_minute) v.text += ":00";
}
} // namespace

bool compare_modules(const catalog_module& old_module, const catalog_module& new_module,
                     module_changes& into) {
    into = {};
    for (const catalog_field* field : members) {
        if (!compared(*field)) continue;
        field_value old_value = field->of_module(old_module);
        field_value new_value = field->of_module(new_module);
        if (old_value == new_value || unknown_on_a_side(*field, old_value, new_value)) continue;
        into.fields.push_back({field->name, packed(old_value), packed(new_value)});
    }
    leave_out_parts_of_changed(into);
    return !into.empty();
}

std::uint64_t compared_members() {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (compared(*members[i])) bits |= std::uint64_t{1} << i;
    return bits;
}

std::uint64_t members_of_version(int version) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i]->since <= version) bits |= std::uint64_t{1} << i;
    return bits;
}

void pack_module_members(const catalog_module& m, std::uint64_t wanted,
                         std::vector<unsigned char>& storage, packed_members& into) {
    storage.clear();
    // Offsets are kept while packing, since storage may move as it grows, and spans are taken only
    // after the last append. An unwanted member gets two equal offsets and so an empty span: sizes
    // 4, unwanted, 7 give starts 0, 4, 4, 11. The spans hold only until storage is next changed.
    std::array<std::size_t, max_module_members + 1> starts{};
    for (std::size_t i = 0; i < members.size(); ++i) {
        starts[i] = storage.size();
        if (!(wanted >> i & 1)) continue;
        field_value v = members[i]->of_module(m);
        if (members[i]->type == field_type::timestamp) with_seconds(v);
        pack_value(v, storage);
    }
    starts[members.size()] = storage.size();
    into.fill({});
    for (std::size_t i = 0; i < members.size(); ++i)
        into[i] =
            std::span<const unsigned char>(storage).subspan(starts[i], starts[i + 1] - starts[i]);
}

bool compare_packed(const packed_members& old_members, const packed_members& new_members,
                    std::uint64_t wanted, module_changes& into) {
    into = {};
    for (std::size_t i = 0; i < members.size(); ++i) {
        // `wanted` should name only members packed on both sides: one packed on a single side has
        // an empty span on the other, which counts as a difference.
        if (!(wanted >> i & 1)) continue;
        std::span<const unsigned char> a = old_members[i], b = new_members[i];
        if (std::equal(a.begin(), a.end(), b.begin(), b.end())) continue;
        // The bytes differ here, so at most one side is null: a digest known to one side alone is
        // no change, as in compare_modules.
        if (members[i]->type == field_type::digest && (packed_null(a) || packed_null(b))) continue;
        into.fields.push_back({members[i]->name, {a.begin(), a.end()}, {b.begin(), b.end()}});
    }
    leave_out_parts_of_changed(into);
    return !into.empty();
}
