#pragma once
#include <string>
#include <string_view>

#include "host/console.hpp"
#include "xref/xref_table.hpp"

// The layouts of a finished cross-reference, one file each.
void write_xref_text(const xref_table& table, console_output& out);
void write_xref_json(const xref_table& table, console_output& out);
void write_xref_dot(const xref_table& table, console_output& out);
void write_xref_html(const xref_table& table, console_output& out);

// A module's kind as the catalog names it, or its work number.
std::string kind_text(std::uint16_t work);
// A name for a terminal or a printer: printable ASCII as it is but the backslash, which is doubled;
// every other byte as \xNN, so nothing in a name can act on the device.
std::string printable_name(std::string_view bytes);
