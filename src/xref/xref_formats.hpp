#pragma once
#include <string>
#include <string_view>

#include "catalog/module_names.hpp"
#include "host/console.hpp"
#include "xref/xref_table.hpp"

// The layouts of a finished cross-reference, one file each.
void write_xref_text(const xref_table& table, console_output& out);
void write_xref_json(const xref_table& table, console_output& out);
void write_xref_dot(const xref_table& table, console_output& out);
void write_xref_html(const xref_table& table, console_output& out);
