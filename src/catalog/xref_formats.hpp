#pragma once
#include <string>
#include <string_view>

#include "catalog/xref_table.hpp"
#include "host/console.hpp"

// The layouts of a finished cross-reference, one file each.
void write_xref_text(const xref_table& table, console_output& out);
void write_xref_json(const xref_table& table, console_output& out);
void write_xref_dot(const xref_table& table, console_output& out);
void write_xref_html(const xref_table& table, console_output& out);

// Whether every byte of a name is below 128, where the catalog's mapping of bytes to code points
// leaves the bytes as they are.
inline bool ascii_only(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A module's kind as the catalog names it, or its work number.
std::string kind_text(std::uint16_t work);
// A name for a terminal or a printer: printable ASCII as it is but the backslash, which is doubled;
// every other byte as \xNN, so nothing in a name can act on the device.
std::string printable_name(std::string_view bytes);
