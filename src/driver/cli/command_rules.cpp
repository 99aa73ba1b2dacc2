#include "driver/cli/command_rules.hpp"

std::optional<std::string> check_command_options(const cli_options& options) {
    output_format format = options.format;
    switch (options.command) {
    case cli_command::catalog:
        if (format == output_format::dot || format == output_format::html)
            return std::string("--format=dot and --format=html are for --xref");
        break;
    case cli_command::xref:
        if (format == output_format::jsonl || format == output_format::csv ||
            format == output_format::tsv)
            return std::string("--xref writes text, json, dot or html");
        break;
    case cli_command::diff:
        if (format != output_format::text && format != output_format::json)
            return std::string("--diff writes text or json");
        if (options.files.size() != 2 && !options.help && !options.version)
            return std::string("--diff compares two files: --diff OLD NEW");
        break;
    }
    if (options.fail_unresolved && options.command != cli_command::xref)
        return std::string("--fail-unresolved goes with --xref");
    return std::nullopt;
}
