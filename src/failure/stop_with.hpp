#pragma once
#include <cstdint>
#include <string_view>

#include "host/console.hpp"

// Writes `message` as one line and stops the program normally with `exit_code`.
[[noreturn]] void stop_with(console_output& out, std::string_view message, std::uint16_t exit_code);
