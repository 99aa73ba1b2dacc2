#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The names of an output's temporaries beside its target. The long form `.NAME.tmp-PID-N` tells
// whose it is; where it would not fit in a name of the folder, the short form
// `.rizizazi-PID-N.tmp` stands in, so that any target whose name fits can be written. PID is the
// process that made it and N counts its attempts. A run removes the temporaries that a process
// now gone left for its target (a kill or a power cut); it knows them by these forms exactly.

// Attempts at a free name before a stage gives up; N has at most two digits.
inline constexpr unsigned temporary_attempts = 100;

// Whether the long form for a target name of `name_units` (bytes, or UTF-16 units where the host
// counts names so) passes `longest`, the longest name the folder takes.
bool needs_short_form(std::size_t name_units, std::uint64_t pid, std::size_t longest);
// The temporary name for `name` (the target's last part) made by `pid` at `attempt`.
std::string temporary_name(std::string_view name, bool short_form, std::uint64_t pid,
                           unsigned attempt);
// The process that made `entry`, when it is a temporary of this form for `name`; none otherwise.
std::optional<std::uint64_t> temporary_owner(std::string_view entry, std::string_view name,
                                             bool short_form);
// The start of the names of scratch files that process `pid` makes beside a target, to which a
// count is added: short enough for any folder.
std::string scratch_name_start(std::uint64_t pid);
