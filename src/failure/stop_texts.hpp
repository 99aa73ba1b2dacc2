#pragma once
#include <string_view>

// The texts of the report's own stops, which the catalog's error records repeat: a damaged entry
// (its offset follows) and a parameter list of more than 30 (the count, " in " and the name
// follow).
inline constexpr std::string_view damaged_entry_text = "*** damaged module entry at offset ";
inline constexpr std::string_view too_many_params_text = "too many parameters (";
