#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/cli/cli_registry.hpp"
#include "driver/cli/file_list.hpp"
#include "listing/listing_mode.hpp"

// The second command line's options, taken as getopt_long takes them: options and files in any
// order up to a "--", a long option by any unique prefix of its name, its argument behind "=" or
// in the next word, short options alone or clustered with the argument of the last one behind it.
// A repeated option takes the last value. Then the rules of the registry: which options go with
// the chosen command and format, and which contradict each other.

enum class forced_kind : std::uint8_t { by_name, image, library };

struct cli_options {
    cli_command command = cli_command::catalog;
    const format_row* format = &format_rows()[0]; // never null once parsed
    listing_mode mode = listing_mode::lookup;
    forced_kind kind = forced_kind::by_name;
    bool pause = false;
    bool printer = false; // the legacy report's bytes: CR LF, pages, form feeds
    bool help = false;
    bool version = false;
    bool fail_unresolved = false;       // --xref: status 3 when a name called is defined nowhere
    std::vector<std::string> roots;     // --roots: the names whose winning copies are the roots
    std::string why_name;               // --why NAME
    std::vector<std::string> removed;   // --if-removed NAME[,NAME...]
    std::optional<std::string> focus;   // --focus: the module the graph is drawn around
    std::optional<std::uint32_t> depth; // --depth: how many calls out from it
    std::optional<std::string> output;  // --output: the file written ("-": standard output)
    bool csv_raw = false;               // --format=csv: cells as they are, no formula guard
    std::vector<std::string> files;     // as given; "-" is standard input
    bool recursive = false;             // -r: folders as the files below them
    std::vector<std::string> includes;  // --include
    std::vector<std::string> excludes;  // --exclude
    std::vector<std::string> lists;     // --files-from, in their order
    bool null_names = false;            // -0: the lists' names end in NUL
    std::optional<shard_choice> shard;  // --shard=I/N
    std::optional<std::uint32_t> jobs;  // -j N; none: chosen by the number of files
    std::optional<bool> progress;       // --progress, --no-progress; none: by standard error
};

// True when the first argument chooses this command line over the legacy one: "--", a "--WORD",
// or a "-" followed by an ASCII letter or digit (-0, -j4). A library named so is reached on the
// legacy line through the current directory, as .\-0.
bool chooses_cli_command_line(std::string_view first_argument);

// The options, or the text of the usage error (without the program name or the hint).
struct parsed_options {
    cli_options options;
    std::optional<std::string> error;
};
parsed_options parse_cli_options(std::span<const std::string_view> arguments);

// The name of a mode as --mode spells it.
std::string_view mode_option_name(listing_mode mode);
