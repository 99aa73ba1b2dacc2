/*
 * Holds the two constant tables that the command line is driven by: the formats of each command,
 * with the function that makes each output, and the options, with their names, scopes, conflicts
 * and help texts. The parser matches words against them and checks combinations by their masks,
 * and the help text prints them in row order. The lookups return references, pointers or spans
 * into these tables, which are never changed and last as long as the program, so callers may keep
 * them.
 */
#include "driver/cli/cli_registry.hpp"

#include "driver/cli/command_outputs.hpp"

namespace {
// The first row of each command is the format it writes without --format.
constexpr format_row formats[] = {
    {cli_command::catalog, "text",
     [](const cli_options& o, console_output& out) { return make_report_output(o, out); }, true},
    {cli_command::catalog, "json",
     [](const cli_options&, console_output& out) {
         // The catalog formats without options of their own ignore the first parameter; it is
         // there because every row's function has the same signature.
         return make_catalog_output(catalog_format::json, out);
     }},
    {cli_command::catalog, "jsonl",
     [](const cli_options&, console_output& out) {
         return make_catalog_output(catalog_format::jsonl, out);
     }},
    {cli_command::catalog, "csv",
     [](const cli_options& o, console_output& out) {
         // Of the catalog's cell formats only this one passes csv_raw on, which matches the in_csv
         // scope of --csv-raw.
         return make_catalog_output(catalog_format::csv, out, o.csv_raw);
     }},
    {cli_command::catalog, "tsv",
     [](const cli_options&, console_output& out) {
         return make_catalog_output(catalog_format::tsv, out);
     }},
    {cli_command::catalog, "sqlite",
     [](const cli_options& o, console_output&) {
         // A dataset does not go through the console output. It gets the options instead, and the
         // parser has made sure that they name a file in --output.
         return make_dataset_output(dataset_kind::sqlite, o);
     },
     false, true},
    {cli_command::catalog, "tables",
     [](const cli_options& o, console_output&) {
         // Like sqlite, but --output names a folder of tables here, not a single file.
         return make_dataset_output(dataset_kind::tables, o);
     },
     false, true},
    {cli_command::xref, "text",
     [](const cli_options& o, console_output& out) {
         // The console output is used as with the catalog, and the options go along because they
         // hold the roots, the focus and the depth.
         return make_xref_output(xref_format::text, o, out);
     }},
    {cli_command::xref, "json",
     [](const cli_options& o, console_output& out) {
         return make_xref_output(xref_format::json, o, out);
     }},
    {cli_command::xref, "dot",
     [](const cli_options& o, console_output& out) {
         return make_xref_output(xref_format::dot, o, out);
     }},
    {cli_command::xref, "html",
     [](const cli_options& o, console_output& out) {
         return make_xref_output(xref_format::html, o, out);
     }},
    {cli_command::why, "text",
     [](const cli_options& o, console_output& out) {
         // The same maker and format value as for --xref: what sets --why apart, the command and
         // the name asked for, reaches it only through the options.
         return make_xref_output(xref_format::text, o, out);
     }},
    {cli_command::why, "json",
     [](const cli_options& o, console_output& out) {
         return make_xref_output(xref_format::json, o, out);
     }},
    {cli_command::if_removed, "text",
     [](const cli_options& o, console_output& out) {
         // Shares the maker in the same way; the names taken as removed travel in the options.
         return make_xref_output(xref_format::text, o, out);
     }},
    {cli_command::if_removed, "json",
     [](const cli_options& o, console_output& out) {
         return make_xref_output(xref_format::json, o, out);
     }},
    {cli_command::diff, "text",
     [](const cli_options&, console_output& out) {
         // A comparison is given no options, only its format and where to write.
         return make_diff_output(diff_format::text, out);
     }},
    {cli_command::diff, "json",
     [](const cli_options&, console_output& out) {
         return make_diff_output(diff_format::json, out);
     }},
};

constexpr std::uint8_t report_only = in_report;
// The three commands that look at calls between modules and so accept --roots. A row with this
// mask applies when the run has any one of the bits.
constexpr std::uint16_t in_link = in_xref | in_why | in_if_removed;
// What picks the files: the comparison takes its two files as named.
constexpr std::uint16_t beyond_diff = everywhere & ~in_diff;

// Each row gives the id, the long name without its dashes, the short letter or 0, the argument's
// name, the scopes, the contradicting options, the help text and the one option it needs. An empty
// argument name means that the option takes none; otherwise an argument is required. A
// contradiction must stand in both rows, as with lf and printer, because the parser looks only in
// the row of the option given first. Contradictions and needs are compared as text with the long
// names, so a renamed option must be changed there too. The row order is the order in the help.
constexpr option_row options[] = {
    {option_id::format,
     "format",
     'f',
     "FORMAT",
     everywhere,
     {},
     "the output's format (below); the text report by default",
     ""},
    {option_id::mode,
     "mode",
     0,
     "MODE",
     report_only,
     {},
     "the text report of a library: lookup (the default), all, params, compiler or detail; an "
     "image file always gets the IMAGE report",
     ""},
    {option_id::image,
     "image",
     0,
     "",
     everywhere,
     {"library"},
     "take every FILE as a crosslinked image file",
     ""},
    {option_id::library,
     "library",
     0,
     "",
     everywhere,
     {"image"},
     "take every FILE as an object library (otherwise a name ending in .B22, in any case, is an "
     "image file)",
     ""},
    {option_id::pause,
     "pause",
     0,
     "",
     report_only,
     {},
     "wait for a key where the report pauses (no waits without it)",
     ""},
    {option_id::lf,
     "lf",
     0,
     "",
     report_only,
     {"printer"},
     "LF line ends in the text report (the default)",
     ""},
    {option_id::no_pages,
     "no-pages",
     0,
     "",
     report_only,
     {"printer"},
     "one page heading, no form feeds in the text report (the default)",
     ""},
    {option_id::printer,
     "printer",
     0,
     "",
     report_only,
     {"lf", "no-pages"},
     "the text report as the legacy command line prints it: CR LF line ends, pages of 60 lines, "
     "form feeds",
     ""},
    {option_id::xref,
     "xref",
     0,
     "",
     everywhere,
     {"diff", "why", "if-removed"},
     "cross-reference every FILE: names defined, their callers, names called but defined nowhere, "
     "modules nothing calls",
     ""},
    {option_id::diff,
     "diff",
     0,
     "",
     everywhere,
     {"xref", "why", "if-removed"},
     "compare two files, OLD NEW: modules added, removed, changed",
     ""},
    {option_id::fail_unresolved,
     "fail-unresolved",
     0,
     "",
     in_xref,
     {},
     "with --xref: exit status 3 when a name is unresolved",
     ""},
    {option_id::roots,
     "roots",
     0,
     "NAME[,NAME...]",
     in_link,
     {},
     "with --xref, --why and --if-removed: the roots of the link (otherwise every PROGRAM that "
     "wins its name)",
     ""},
    {option_id::why,
     "why",
     0,
     "NAME",
     everywhere,
     {"xref", "diff", "if-removed"},
     "the shortest chain of calls from a root to NAME",
     ""},
    {option_id::if_removed,
     "if-removed",
     0,
     "NAME[,NAME...]",
     everywhere,
     {"xref", "diff", "why"},
     "the names left unresolved and the modules left dead if those modules were removed",
     ""},
    {option_id::focus,
     "focus",
     0,
     "NAME",
     in_xref_dot,
     {},
     "with --xref --format=dot: only the modules near NAME",
     ""},
    {option_id::depth,
     "depth",
     0,
     "N",
     in_xref_dot,
     {},
     "with --focus: within N calls of it, either way (2 without it)",
     "focus"},
    {option_id::output,
     "output",
     'o',
     "FILE",
     everywhere,
     {},
     "write the output to FILE, not standard output ('-': standard output); FILE is replaced "
     "once every file has been tried, whatever the status, and only by a whole output: a usage "
     "error, a failed write or spill, a --diff side that cannot be read, memory that runs out, "
     "a break or a signal leave it as it was; "
     "--format=sqlite and "
     "--format=tables need it: the database, or the folder of tables (absent or empty)",
     ""},
    {option_id::no_sync,
     "no-sync",
     0,
     "",
     everywhere,
     {},
     "with --output: do not wait for FILE to reach the disk before and after it is replaced "
     "(faster; a power cut may then leave it empty or lose it)",
     "output"},
    {option_id::csv_raw,
     "csv-raw",
     0,
     "",
     in_csv,
     {},
     "with --format=csv: write every cell as it is, without the quote that keeps a "
     "spreadsheet from taking a cell as a formula",
     ""},
    {option_id::recursive,
     "recursive",
     'r',
     "",
     beyond_diff,
     {},
     "take a FILE that is a folder as the files below it whose names end in .P22, .T22 or .B22, "
     "in any case, in byte order of their paths",
     ""},
    {option_id::include,
     "include",
     0,
     "GLOB",
     beyond_diff,
     {},
     "with -r: take the files below a folder whose names match GLOB, in any case, in place of "
     "the three endings (repeatable)",
     "recursive"},
    {option_id::exclude,
     "exclude",
     0,
     "GLOB",
     beyond_diff,
     {},
     "with -r: leave out the files below a folder whose names match GLOB, in any case "
     "(repeatable; wins over --include)",
     "recursive"},
    {option_id::files_from,
     "files-from",
     0,
     "FILE",
     beyond_diff,
     {},
     "read more FILE names from FILE, one a line ('-': standard input), after the FILEs given "
     "(repeatable)",
     ""},
    {option_id::null_names,
     "null",
     '0',
     "",
     beyond_diff,
     {},
     "with --files-from: the names end in NUL bytes, not in line ends",
     "files-from"},
    {option_id::shard,
     "shard",
     0,
     "I/N",
     beyond_diff,
     {},
     "read only the I-th of N shares of the files, chosen by a hash of each path",
     ""},
    {option_id::jobs,
     "jobs",
     'j',
     "N",
     everywhere,
     {},
     "read up to N files at once (the available cores by default when there is more than one "
     "file); the output is the same as with one",
     ""},
    {option_id::progress,
     "progress",
     0,
     "",
     everywhere,
     {},
     "show the progress on standard error, whatever it is",
     ""},
    {option_id::no_progress,
     "no-progress",
     0,
     "",
     everywhere,
     {},
     "show no progress (otherwise shown when standard error is a terminal of its own and more "
     "than one file is read)",
     ""},
    {option_id::help, "help", 'h', "", everywhere, {}, "show this help and exit", ""},
    {option_id::version, "version", 'V', "", everywhere, {}, "show the version and exit", ""},
};
} // namespace

std::span<const format_row> format_rows() {
    return formats;
}

// Command and word must both match, since a word such as json stands under all five commands. Null
// means that the command does not have this format; the caller turns that into a usage error.
const format_row* find_format(cli_command command, std::string_view word) {
    for (const format_row& row : formats)
        if (row.command == command && row.word == word) return &row;
    return nullptr;
}

// Takes the first row of the command, so moving rows within a command can change what it writes by
// default. The parser relies on getting a valid row here before it has looked at --format.
const format_row& default_format(cli_command command) {
    for (const format_row& row : formats)
        if (row.command == command) return row;
    // Only a command without any row would get here; it would be given the text report of the
    // catalog.
    return formats[0];
}

// Gives the option with its dashes, ready for a message.
std::string_view command_option(cli_command command) {
    switch (command) {
    case cli_command::xref:
        return "--xref";
    case cli_command::diff:
        return "--diff";
    case cli_command::why:
        return "--why";
    case cli_command::if_removed:
        return "--if-removed";
    case cli_command::catalog:
        // The catalog is what runs when no command option is given, so its result is empty. The
        // parser tests for the catalog before it puts this text into a message.
        break;
    }
    return "";
}

// The span covers the table in row order, which also decides the order of the names listed for an
// ambiguous prefix.
std::span<const option_row> option_rows() {
    return options;
}

// Finds the row by its id and not by position, so rows can be moved without touching the callers.
const option_row& row_of(option_id id) {
    for (const option_row& row : options)
        if (row.id == id) return row;
    // An id without a row yields the row of --format, not an error, so a new id needs its row
    // before it is looked up here.
    return options[0];
}
