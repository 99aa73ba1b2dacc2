#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "catalog/catalog_walk.hpp"
#include "catalog/field_value.hpp"

// What differs between two versions of one module: every member of the catalog's module object
// but nr and entry_start, compared as the catalog's field table decodes them, so a field means
// here what it means there. A list (the externals, the parameters, the warnings) is one value in
// its order: the order of the externals records is part of the file.

// One field that differs: its name and its two values.
struct field_change {
    std::string_view field;
    field_value old_value, new_value;
};

struct module_changes {
    std::vector<field_change> fields; // the members that differ, in the object's order
    bool empty() const { return fields.empty(); }
};

// False when the two are the same module in every field compared.
bool compare_modules(const catalog_module& old_module, const catalog_module& new_module,
                     module_changes& into);

// The module members compared, as bits by their place among the catalog's module members: all
// but nr and entry_start.
std::uint64_t compared_members();

// A module's values by their place among the module members, for the members in `members`.
void module_values(const catalog_module& m, std::uint64_t members, std::vector<field_value>& into);

// The same as compare_modules for two modules given by their values, over the members in
// `members` alone. A timestamp is compared in its form with seconds, so that one written to the
// minute (YYYY-MM-DDTHH:MM) equals the same minute with ":00".
bool compare_values(std::vector<field_value>& old_values, std::vector<field_value>& new_values,
                    std::uint64_t members, module_changes& into);
