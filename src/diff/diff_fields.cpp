#include "diff/diff_fields.hpp"

#include "catalog/catalog_fields.hpp"

bool compare_modules(const catalog_module& old_module, const catalog_module& new_module,
                     module_changes& into) {
    into = {};
    for (const catalog_field* field : json_members<field_record::module>()) {
        if (field->name == "nr" || field->name == "entry_start") continue;
        field_value old_value = field->of_module(old_module);
        field_value new_value = field->of_module(new_module);
        if (old_value == new_value) continue;
        into.fields.push_back({field->name, std::move(old_value), std::move(new_value)});
    }
    return !into.empty();
}
