#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_mode.hpp"

// The long-option command line. Its few options are parsed here by hand: each is a word with at
// most one value, and doing it in these lines keeps every message, and the status it ends with,
// exactly as the manual states them.

enum class output_format : std::uint8_t { text, json, jsonl, csv, dot, html };
// What a run makes of its files: the catalog or report, their cross-reference, a comparison, the
// chain that keeps a module in the link, or what removing modules would break.
enum class cli_command : std::uint8_t { catalog, xref, diff, why, if_removed };
enum class forced_kind : std::uint8_t { by_name, image, library };

struct cli_options {
    output_format format = output_format::text;
    listing_mode mode = listing_mode::lookup;
    forced_kind kind = forced_kind::by_name;
    bool pause = false;
    bool lf = false;
    bool no_pages = false;
    bool help = false;
    bool version = false;
    cli_command command = cli_command::catalog;
    bool fail_unresolved = false;       // --xref: status 3 when a name called is defined nowhere
    std::vector<std::string> roots;     // --roots: the names whose winning copies are the roots
    std::string why_name;               // --why NAME
    std::vector<std::string> removed;   // --if-removed NAME[,NAME...]
    std::optional<std::string> focus;   // --focus: the module the graph is drawn around
    std::optional<std::uint32_t> depth; // --depth: how many calls out from it
    std::vector<std::string> files;     // as given; "-" is standard input
};

// True when the first argument chooses this command line over the legacy one.
bool chooses_cli_command_line(std::string_view first_argument);

// The options, or the text of the usage error (without the program name or the hint).
struct parsed_options {
    cli_options options;
    std::optional<std::string> error;
};
parsed_options parse_cli_options(std::span<const std::string_view> arguments);

// The name of a mode as --mode spells it.
std::string_view mode_option_name(listing_mode mode);
