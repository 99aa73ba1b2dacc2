#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "catalog/catalog_walk.hpp"
#include "catalog/field_value.hpp"
#include "diff/saved_modules.hpp"

// What differs between two versions of one module: every member of the catalog's module object
// but nr and entry_start, compared as the catalog's field table decodes them, so a field means
// here what it means there. A list (the externals, the parameters, the warnings) is one value in
// its order: the order of the externals records is part of the file. A decoded part of a field
// (source_date of source, version_major of version ...) shows only where the field it is a part
// of is the same: a new version shows as version, not again as its minor number, but a part
// that a saved catalog changed alone still shows.

// One field that differs: its name and its two values, packed (see packed_values.hpp), so that
// a long list that differs is shown from its bytes and never built as values.
struct field_change {
    std::string_view field;
    std::vector<unsigned char> old_value, new_value;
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

// The module members a saved catalog of the layout's `version` carries, as bits.
std::uint64_t members_of_version(int version);

// A module's members in `members` packed (see packed_values.hpp) into `storage`, by place into
// `into`; a timestamp in its form with seconds.
void pack_module_members(const catalog_module& m, std::uint64_t members,
                         std::vector<unsigned char>& storage, packed_members& into);

// The same as compare_modules for two modules given by their packed members, over the members
// in `members` alone: a member is decoded only where its bytes differ.
bool compare_packed(const packed_members& old_members, const packed_members& new_members,
                    std::uint64_t members, module_changes& into);
