#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

// On the legacy command line a word that begins with "--" behind the first argument is no option:
// the run goes on as it always has, and this one line for standard error says so, naming the
// first such word and showing the command with the long options in front. Nothing when there is
// no such word.
std::optional<std::string> misplaced_options_note(std::span<const std::string_view> arguments);
