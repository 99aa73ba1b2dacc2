#pragma once
#include <span>
#include <string_view>

#include "host/host_context.hpp"

// One whole run of the program on the given command-line arguments (without the program name):
// start-up, listing, and the end of the program. Returns the exit status.
int run_program(std::span<const std::string_view> arguments, host_context& host);
