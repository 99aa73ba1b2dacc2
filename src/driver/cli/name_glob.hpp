#pragma once
#include <string_view>

// Whether a file's name matches a shell glob, letters in any case (ASCII): '*' any run of bytes,
// '?' one byte, '[...]' one byte of a set ('!' or '^' first negates it, a-z ranges), '\' takes the
// next byte as it is. The name is one name, without its folders.
bool glob_matches(std::string_view glob, std::string_view name);
