#pragma once
#include <cstddef>

// The bounds of the system's texts: a parameter, a token, a file name or a directory text holds
// at most max_text characters, a message line at most max_message; a longer one is cut.
inline constexpr std::size_t max_text = 79;
inline constexpr std::size_t max_message = 255;
