#pragma once
// Module names as the cross-reference and the comparison order, match and print them.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "host/control_filter.hpp"
#include "text/format.hpp"

// A module's or an external's name: its bytes up to the first '#' of the 12-byte field, and the
// same bytes as two numbers that order names as their bytes do (each byte taken unsigned, a name
// before every longer name it begins): the first eight bytes big-endian, then the last four and
// the length. The bytes behind a name are zero, so a name with zeros behind it still comes after
// it, by its length.
struct module_name {
    char bytes[12] = {};
    std::uint8_t size = 0;
    std::uint64_t high = 0, low = 0;
    std::string_view view() const { return {bytes, size}; }
};
inline int compare_names(const module_name& a, const module_name& b) {
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    return 0;
}
inline bool same_name(const module_name& a, const module_name& b) {
    return a.high == b.high && a.low == b.low;
}
inline module_name name_of(const char (&field)[12]) {
    std::string_view text = name_text(field);
    module_name name;
    std::memcpy(name.bytes, text.data(), text.size());
    name.size = static_cast<std::uint8_t>(text.size());
    for (int i = 0; i < 8; ++i)
        name.high = name.high << 8 | static_cast<unsigned char>(name.bytes[i]);
    for (int i = 8; i < 12; ++i)
        name.low = name.low << 8 | static_cast<unsigned char>(name.bytes[i]);
    name.low = name.low << 8 | name.size;
    return name;
}

// A module's kind as the catalog names it, or its work number.
std::string kind_text(std::uint16_t work);
// A name for a terminal or a printer: printable ASCII as it is but the backslash, which is doubled;
// every other byte as \xNN, so nothing in a name can act on the device.
std::string printable_name(std::string_view bytes);
// A file's path for a file or a pipe: its control bytes (below 32, DEL, 128 to 159, and both bytes
// of a C1 control's UTF-8) as \xNN, the rest as it is, so that the host's own names (non-ASCII,
// backslashes) read as they are.
std::string printable_path(std::string_view bytes);

// A name and a path as a text output shows them where it goes: on a terminal as they are with
// their control bytes as '?', as every text output shows them there; elsewhere escaped as above.
std::string shown_name(std::string_view bytes, control_filter filter);
std::string shown_path(std::string_view bytes, control_filter filter);
