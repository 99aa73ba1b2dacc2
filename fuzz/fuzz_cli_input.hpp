#pragma once
// How an input of the second command line's fuzz targets is read, and how the seed corpus writes
// one:
//
//   byte 0     the run: its value mod the number of runs picks a row of cli_runs
//   bytes 1-2  where the rest is cut in two, little-endian, mod the rest's size plus one
//   bytes 3-4  (fuzz_failed_output only) how many bytes standard output takes before it fails,
//              little-endian
//   the rest   the two libraries, a.p22 before the cut and b.p22 behind it
//
// Missing bytes count as zero, so every input, the empty one included, is a run.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fuzz {

enum class cli_command_kind : std::uint8_t { catalog, xref, diff };

struct cli_run_kind {
    cli_command_kind command;
    std::string_view options[2]; // empty ones are left out
};

// Every format of every command of the second command line. The catalog lists both libraries.
inline constexpr cli_run_kind cli_runs[] = {
    {cli_command_kind::catalog, {"--format=json", ""}},
    {cli_command_kind::catalog, {"--format=jsonl", ""}},
    {cli_command_kind::catalog, {"--format=csv", ""}},
    {cli_command_kind::catalog, {"--format=text", ""}},
    {cli_command_kind::xref, {"--xref", "--format=text"}},
    {cli_command_kind::xref, {"--xref", "--format=json"}},
    {cli_command_kind::xref, {"--xref", "--format=dot"}},
    {cli_command_kind::xref, {"--xref", "--format=html"}},
    {cli_command_kind::diff, {"--diff", "--format=text"}},
    {cli_command_kind::diff, {"--diff", "--format=json"}},
};
inline constexpr std::size_t cli_run_count = sizeof cli_runs / sizeof cli_runs[0];
// The rows of --xref and --diff, for the two-file target.
inline constexpr std::size_t first_link_run = 4;

struct cli_input {
    std::size_t run = 0; // index into cli_runs
    std::size_t output_room = 0;
    std::span<const std::uint8_t> first, second;
};

namespace detail {
inline std::size_t byte_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    return at < bytes.size() ? bytes[at] : 0;
}
} // namespace detail

// `runs` rows of cli_runs from `first_run` on are chosen from; `with_room` reads bytes 3-4.
inline cli_input decode_cli_input(std::span<const std::uint8_t> bytes, std::size_t first_run,
                                  bool with_room) {
    cli_input in;
    in.run = first_run + detail::byte_at(bytes, 0) % (cli_run_count - first_run);
    std::size_t cut = detail::byte_at(bytes, 1) | detail::byte_at(bytes, 2) << 8;
    std::size_t used = 3;
    if (with_room) {
        in.output_room = detail::byte_at(bytes, 3) | detail::byte_at(bytes, 4) << 8;
        used = 5;
    }
    std::span<const std::uint8_t> rest = bytes.size() > used ? bytes.subspan(used) : bytes.last(0);
    cut %= rest.size() + 1;
    in.first = rest.first(cut);
    in.second = rest.subspan(cut);
    return in;
}

inline std::vector<std::uint8_t> encode_cli_input(std::size_t run, std::size_t output_room,
                                                  bool with_room,
                                                  const std::vector<std::uint8_t>& first,
                                                  const std::vector<std::uint8_t>& second) {
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(run));
    bytes.push_back(static_cast<std::uint8_t>(first.size() & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(first.size() >> 8 & 0xff));
    if (with_room) {
        bytes.push_back(static_cast<std::uint8_t>(output_room & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(output_room >> 8 & 0xff));
    }
    bytes.insert(bytes.end(), first.begin(), first.end());
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

} // namespace fuzz
