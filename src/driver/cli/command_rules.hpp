#pragma once
#include <optional>
#include <string>

#include "driver/cli/cli_options.hpp"

// The rules that tie the options to the command they serve: which formats each writes, what
// --fail-unresolved goes with, and how many files a comparison takes. The text of the usage error,
// or nothing when the options fit together.
std::optional<std::string> check_command_options(const cli_options& options);
