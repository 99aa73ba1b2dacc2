#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The text of an I/O or run-time error code; empty for a code that has none.
std::string_view error_message(int code);
// The words for a write that failed with `code`: its text, or its number where it has none.
std::string write_failure_words(std::uint16_t code);
