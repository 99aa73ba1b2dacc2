#pragma once
#include <string>
#include <string_view>

#include "catalog/module_names.hpp"
#include "host/console.hpp"
#include "xref/xref_impact.hpp"
#include "xref/xref_links.hpp"
#include "xref/xref_table.hpp"
#include "xref/xref_why.hpp"

// The link of a finished cross-reference: its winners, its roots and its dead modules.
struct xref_link_view {
    const xref_links& links;
    const std::vector<std::uint32_t>& roots;
    const std::vector<std::uint32_t>& dead;
};

// The part of the graph to draw: everything, or the modules within `depth` calls of one.
struct dot_focus {
    std::uint32_t module = xref_table::none; // none: the whole graph
    std::uint32_t depth = 0;
};

// The layouts of a finished cross-reference, one file each.
void write_xref_text(const xref_table& table, const xref_link_view& link, console_output& out);
void write_xref_json(const xref_table& table, const xref_link_view& link, console_output& out);
void write_xref_dot(const xref_table& table, const xref_link_view& link, const dot_focus& focus,
                    console_output& out);
void write_xref_html(const xref_table& table, const xref_link_view& link, console_output& out);

// The answers to --why and --if-removed, as text and as JSON.
void write_why_text(const xref_table& table, std::string_view name, const why_chain& chain,
                    console_output& out);
void write_why_json(const xref_table& table, std::string_view name, const why_chain& chain,
                    console_output& out);
void write_impact_text(const xref_table& table, const removal_impact& impact, console_output& out);
void write_impact_json(const xref_table& table, const removal_impact& impact, console_output& out);
