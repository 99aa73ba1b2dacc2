#pragma once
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
