#include "diff/diff_fields.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "catalog/catalog_fields.hpp"

namespace {
constexpr auto members = json_members<field_record::module>();
static_assert(members.size() <= 64, "the members compared are kept as bits of one word");

// Fields the comparison leaves out: where a module stands, and the decoded parts of the stamps,
// the version and the release, which show again what source, object, version, compiler, release
// and raw compare already.
bool compared(const catalog_field& field) {
    constexpr std::string_view left_out[] = {
        "nr",          "entry_start",   "source_date",   "source_time",
        "object_date", "object_time",   "version_major", "version_minor",
        "compiler_id", "release_major", "release_minor"};
    return std::find(std::begin(left_out), std::end(left_out), field.name) == std::end(left_out);
}

// A digest that one side could not take (the entries of a pipe are not read again) tells
// nothing about the other: the fields both sides know decide.
bool unknown_on_a_side(const catalog_field& field, const field_value& a, const field_value& b) {
    return field.type == field_type::digest && (a.is_null() || b.is_null());
}

// A timestamp to the minute in its form with seconds.
void with_seconds(field_value& v) {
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
        into.fields.push_back({field->name, std::move(old_value), std::move(new_value)});
    }
    return !into.empty();
}

std::uint64_t compared_members() {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (compared(*members[i])) bits |= std::uint64_t{1} << i;
    return bits;
}

void module_values(const catalog_module& m, std::uint64_t wanted, std::vector<field_value>& into) {
    into.assign(members.size(), field_value::null());
    for (std::size_t i = 0; i < members.size(); ++i)
        if (wanted >> i & 1) into[i] = members[i]->of_module(m);
}

bool compare_values(std::vector<field_value>& old_values, std::vector<field_value>& new_values,
                    std::uint64_t wanted, module_changes& into) {
    into = {};
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!(wanted >> i & 1)) continue;
        field_value &a = old_values[i], &b = new_values[i];
        if (members[i]->type == field_type::timestamp) {
            with_seconds(a);
            with_seconds(b);
        }
        if (a == b || unknown_on_a_side(*members[i], a, b)) continue;
        into.fields.push_back({members[i]->name, std::move(a), std::move(b)});
    }
    return !into.empty();
}
