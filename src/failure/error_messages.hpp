#pragma once
#include <cstdint>
#include <string_view>

// The text of an I/O or run-time error code; empty for a code that has none.
std::string_view error_message(int code);
