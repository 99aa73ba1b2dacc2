#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "host/console.hpp"

// The second command line's commands, formats and options, each written once. The parser, the
// usage text and the checks of which options go together read these tables; the manual and the
// bash completion are checked against them.

// What a run makes of its files: the catalog or report, their cross-reference, a comparison, the
// chain that keeps a module in the link, or what removing modules would break.
enum class cli_command : std::uint8_t { catalog, xref, diff, why, if_removed };

struct cli_options;
class command_output;
// Makes what writes a run's output to `out`, for the options the run was given.
using output_factory = std::unique_ptr<command_output> (*)(const cli_options& options,
                                                           console_output& out);

// One format of one command: the word --format takes, and what writes it.
struct format_row {
    cli_command command;
    std::string_view word;
    output_factory make;
    bool legacy_report = false; // the text report: the options of the legacy listing apply
    bool to_file = false;       // written whole to the file or folder --output names
};
std::span<const format_row> format_rows();
// The row of `word` for `command`, or none when the command has no such format.
const format_row* find_format(cli_command command, std::string_view word);
// The format a command writes without --format: the first of its rows.
const format_row& default_format(cli_command command);
// The option that chooses a command, "--xref" say ("" for the catalog).
std::string_view command_option(cli_command command);

enum class option_id : std::uint8_t {
    format,
    mode,
    image,
    library,
    pause,
    lf,
    no_pages,
    printer,
    xref,
    diff,
    fail_unresolved,
    roots,
    why,
    if_removed,
    focus,
    depth,
    output,
    no_sync,
    csv_raw,
    recursive,
    include,
    exclude,
    files_from,
    null_names,
    shard,
    jobs,
    progress,
    no_progress,
    help,
    version,
};

// Where an option applies: a set of these bits.
enum scope : std::uint16_t {
    in_report = 1,  // the catalog command's text report
    in_catalog = 2, // the catalog command's other formats
    in_xref = 4,
    in_diff = 8,
    in_why = 16,
    in_if_removed = 32,
    in_xref_dot = 64, // --xref --format=dot only (a run of it is in_xref too)
    in_dataset = 128, // the catalog's formats written to a file or folder
    in_csv = 256,     // the catalog as CSV (with in_catalog)
    everywhere = in_report | in_catalog | in_xref | in_diff | in_why | in_if_removed | in_dataset,
};

// One option. Options that later runs take (an output file, a number of jobs, a walk through
// folders) are more rows: a long name, a short letter, an argument, where they apply.
struct option_row {
    option_id id;
    std::string_view long_name; // without the leading "--"
    char short_name;            // 0: none
    std::string_view argument;  // the argument's name in the usage; "": the option takes none
    std::uint16_t applies;      // scope bits
    std::string_view contradicts[3];
    std::string_view usage; // the usage text's description
    std::string_view needs; // the long name of an option it goes with only ("": none)
};
std::span<const option_row> option_rows();
const option_row& row_of(option_id id);
