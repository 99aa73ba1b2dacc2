/*
 * Builds a one-line note that shows the command with its misplaced long options moved to the
 * front. The words are sorted into two groups that each keep their order, and shell_word quotes
 * them so that the line can be pasted into a shell.
 */
#include "driver/legacy/misplaced_options.hpp"

#include <vector>

namespace {
// A word as a POSIX shell takes it back: as it stands when it holds nothing the shell reads,
// otherwise in single quotes.
std::string shell_word(std::string_view word) {
    // An empty word is not plain: it must come out as '' or the shell would drop it.
    bool plain = !word.empty();
    for (char c : word) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("-_./=:,+@%").find(c) != std::string_view::npos;
        plain = plain && safe;
    }
    if (plain) return std::string(word);
    std::string quoted = "'";
    // An apostrophe closes the quotes, is written escaped, and opens them again: it's becomes
    // 'it'\''s'.
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
} // namespace

std::optional<std::string> misplaced_options_note(std::span<const std::string_view> arguments) {
    std::vector<std::string_view> options, rest;
    std::optional<std::string_view> first;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        bool misplaced = i > 0 && arguments[i].starts_with("--");
        if (misplaced && !first) first = arguments[i];
        (misplaced ? options : rest).push_back(arguments[i]);
    }
    if (!first) return std::nullopt;
    std::string command = "rizizazi";
    for (std::string_view word : options)
        command += " " + shell_word(word);
    for (std::string_view word : rest)
        command += " " + shell_word(word);
    return "'" + std::string(*first) +
           "' after the library is not an option here; write: " + command;
}
