#include "host/temporary_names.hpp"

namespace {
constexpr std::string_view long_mark = ".tmp-";
constexpr std::string_view short_start = ".rizizazi-";
constexpr std::string_view short_end = ".tmp";

std::size_t digits_of(std::uint64_t value) {
    std::size_t count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// "PID-N" with PID a process number (1 up, no more than 19 digits) and N an attempt; none when
// the text is anything else, so a name a user gave is never taken for one of ours.
std::optional<std::uint64_t> owner_of(std::string_view text) {
    std::size_t dash = text.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 19) return std::nullopt;
    std::string_view pid = text.substr(0, dash), attempt = text.substr(dash + 1);
    if (attempt.empty() || attempt.size() > digits_of(temporary_attempts - 1)) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : pid) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    for (char c : attempt)
        if (c < '0' || c > '9') return std::nullopt;
    if (value == 0) return std::nullopt;
    return value;
}
} // namespace

bool needs_short_form(std::size_t name_units, std::uint64_t pid, std::size_t longest) {
    std::size_t extra =
        1 + long_mark.size() + digits_of(pid) + 1 + digits_of(temporary_attempts - 1);
    return name_units + extra > longest;
}

std::string temporary_name(std::string_view name, bool short_form, std::uint64_t pid,
                           unsigned attempt) {
    std::string numbers = std::to_string(pid) + "-" + std::to_string(attempt);
    if (short_form) return std::string(short_start) + numbers + std::string(short_end);
    return "." + std::string(name) + std::string(long_mark) + numbers;
}

std::optional<std::uint64_t> temporary_owner(std::string_view entry, std::string_view name,
                                             bool short_form) {
    std::string_view start = short_form ? short_start : std::string_view();
    std::string_view end = short_form ? short_end : std::string_view();
    std::string prefix = short_form ? std::string(start) : "." + std::string(name) + ".tmp-";
    if (entry.size() < prefix.size() + end.size() || entry.substr(0, prefix.size()) != prefix ||
        entry.substr(entry.size() - end.size()) != end)
        return std::nullopt;
    return owner_of(entry.substr(prefix.size(), entry.size() - prefix.size() - end.size()));
}

std::string scratch_name_start(std::uint64_t pid) {
    return std::string(short_start) + std::to_string(pid) + ".scratch-";
}
