#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xref/xref_links.hpp"

// What removing the winning copies of some names would do to the link: the next copy of each
// name, if there is one, then wins.
struct removal_impact {
    std::vector<std::uint32_t> removed; // the copies taken out, in the table's order
    // A removed name that no remaining copy defines, with the remaining modules that call it
    // (indices into calls()).
    struct unresolved_name {
        std::uint32_t called_run = 0;
        std::vector<std::uint32_t> calls;
    };
    std::vector<unresolved_name> unresolved;
    std::vector<std::uint32_t> dead;    // reached today, not then, the removed aside; table order
    std::optional<std::string> unknown; // a name given that no module has
    bool unknown_is_root = false;       // given as a root, not as a name to remove
    bool breaks() const { return !unresolved.empty() || !dead.empty(); }
};
removal_impact impact_of_removing(const xref_table& table, const std::vector<std::string>& names,
                                  const std::vector<std::string>& root_names);
