#pragma once
#include <cstdint>
#include <vector>

#include "xref/xref_links.hpp"

// The copies a set holds: modules of equal code under any names, and names defined more than
// once, each copy marked with whether it wins in search order.

// Two or more modules whose code digests are equal, in the table's order; groups in the order of
// their first module.
struct same_code_group {
    std::vector<std::uint32_t> modules;
};
std::vector<same_code_group> same_code_groups(const xref_table& table);

// A name with more than one copy: its run of defined(), its copies in search order (the winner
// first), and whether their code digests are not all equal.
struct same_name_group {
    std::uint32_t run = 0;
    std::vector<std::uint32_t> copies;
    bool differ = false;
};
std::vector<same_name_group> same_name_groups(const xref_links& links);
