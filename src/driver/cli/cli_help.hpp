#pragma once
#include <string>
#include <string_view>

// The usage of the second command line, for --help and -h, made from the registry's options and
// formats and laid out within 80 columns.
std::string cli_usage_text();
// --version, in the GNU form: name and version, copyright, licence.
std::string cli_version_text();
// The version alone, as --version gives it.
std::string_view cli_tool_version();
