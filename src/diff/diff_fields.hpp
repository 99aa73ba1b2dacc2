#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/catalog_walk.hpp"
#include "catalog/field_value.hpp"
#include "catalog/module_names.hpp"

// What differs between two versions of one module: every member of the catalog's module object
// but nr and entry_start, compared as the catalog's field table decodes them, so a field means
// here what it means there. The externals are compared record by record, by name (the n-th record
// of a name with the n-th), since their order in the entry is not part of what a module calls.

struct external_value {
    module_name name;
    std::uint16_t uses = 0, nparams = 0;
};
struct external_count_change {
    module_name name;
    std::uint32_t old_value = 0, new_value = 0;
};
struct externals_change {
    std::vector<external_value> added, removed;
    std::vector<external_count_change> uses, nparams;
    bool empty() const {
        return added.empty() && removed.empty() && uses.empty() && nparams.empty();
    }
};

// One field that differs: its name and its two values.
struct field_change {
    std::string_view field;
    field_value old_value, new_value;
};

struct module_changes {
    std::vector<field_change> fields; // the members that differ, in the object's order
    bool externals_changed = false;   // "externals" is among fields, as the change below
    externals_change externals;       // when both versions have an externals list
    bool empty() const { return fields.empty(); }
};

// False when the two are the same module in every field compared.
bool compare_modules(const catalog_module& old_module, const catalog_module& new_module,
                     module_changes& into);
