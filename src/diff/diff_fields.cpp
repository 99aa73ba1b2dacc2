#include "diff/diff_fields.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "catalog/catalog_fields.hpp"

namespace {
// Fields the comparison leaves out: where a module stands, and the decoded parts of the stamps,
// the version and the release, which show again what source, object, version, compiler, release
// and raw compare already.
bool left_out(std::string_view name) {
    constexpr std::string_view names[] = {
        "nr",          "entry_start",   "source_date",   "source_time",
        "object_date", "object_time",   "version_major", "version_minor",
        "compiler_id", "release_major", "release_minor"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}
} // namespace

bool compare_modules(const catalog_module& old_module, const catalog_module& new_module,
                     module_changes& into) {
    into = {};
    for (const catalog_field* field : json_members<field_record::module>()) {
        if (left_out(field->name)) continue;
        field_value old_value = field->of_module(old_module);
        field_value new_value = field->of_module(new_module);
        if (old_value == new_value) continue;
        into.fields.push_back({field->name, std::move(old_value), std::move(new_value)});
    }
    return !into.empty();
}
