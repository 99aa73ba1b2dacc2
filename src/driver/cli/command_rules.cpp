/*
 * Returns the text of the first rule the options break, so the order of the checks decides which
 * message a run with several mistakes gets. The switch tests what depends on the command alone,
 * and the checks after it test single options against command and format.
 */
#include "driver/cli/command_rules.hpp"

std::optional<std::string> check_command_options(const cli_options& options) {
    output_format format = options.format;
    switch (options.command) {
    case cli_command::catalog:
        if (format == output_format::dot || format == output_format::html)
            return std::string("--format=dot and --format=html are for --xref");
        break;
    case cli_command::xref:
        if (format == output_format::jsonl || format == output_format::csv)
            return std::string("--xref writes text, json, dot or html");
        break;
    case cli_command::diff:
        if (format != output_format::text && format != output_format::json)
            return std::string("--diff writes text or json");
        // One file or three are refused alike; --help and --version lift the count, so "--diff
        // --help" passes with no files.
        if (options.files.size() != 2 && !options.help && !options.version)
            return std::string("--diff compares two files: --diff OLD NEW");
        break;
    case cli_command::why:
    case cli_command::if_removed:
        if (format != output_format::text && format != output_format::json)
            return std::string(options.command == cli_command::why ? "--why" : "--if-removed") +
                   " writes text or json";
        break;
    }
    bool links = options.command == cli_command::xref || options.command == cli_command::why ||
                 options.command == cli_command::if_removed;
    if (!options.roots.empty() && !links)
        return std::string("--roots goes with --xref, --why or --if-removed");
    bool graph = options.command == cli_command::xref && format == output_format::dot;
    // This comes before the next check, so "--why --depth=2" is told about --format=dot, while
    // "--xref --format=dot --depth=2" passes here and is stopped below for want of a focus.
    if ((options.focus || options.depth) && !graph)
        return std::string("--focus and --depth go with --xref --format=dot");
    if (options.depth && !options.focus) return std::string("--depth goes with --focus=NAME");
    if (options.fail_unresolved && options.command != cli_command::xref)
        return std::string("--fail-unresolved goes with --xref");
    return std::nullopt;
}
