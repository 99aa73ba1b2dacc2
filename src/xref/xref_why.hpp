#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "xref/xref_links.hpp"

// Why a module is in the link: the shortest chain of calls from a root to the winning copy of a
// name. Of the chains that are shortest, the one whose root comes first in search order, then
// whose next module does, and so on.
struct why_chain {
    bool defined = false;               // some module has the name
    std::vector<std::uint32_t> modules; // the root first, the module itself last; empty for none
};
why_chain why_needed(const xref_links& links, const std::vector<std::uint32_t>& roots,
                     std::string_view name);
