#pragma once
// Runs the long-option command line in-process: real files by their host names, standard input from
// memory, standard output and standard error collected, keys from a string.
#include <cstdint>
#include <string>
#include <vector>

#include "host/output_file.hpp"

namespace catalog_fixture {

struct cli_run_options {
    std::vector<std::uint8_t> standard_input{}; // what "-" reads
    bool input_is_terminal = false;
    std::string keys{};
    bool output_is_terminal = false; // standard output shows file text as a POSIX terminal does
    output_files* outputs = nullptr; // what makes the file of --output; none: the host's
};

struct cli_run {
    int status = 0;
    std::string out;
    std::string err;
    int key_waits = 0;
};

cli_run run_cli(const std::vector<std::string>& arguments, const cli_run_options& options = {});

// Validates every catalog in `text` against docs/catalog.schema.json with a real validator:
// `jsonl` one JSON value a line, otherwise one JSON document a line. Empty on success, else what
// the validator said. A build without a validator it can start checks nothing here.
std::string schema_errors(const std::string& text, bool jsonl);
// Runs a validator script of the source tree (its path from the top and its arguments) on `text`
// written to a file named last; empty when it accepts it, else what it said.
std::string validator_errors(const std::string& script_and_arguments, const std::string& text);

// The fields of a CSV text (RFC 4180), row by row; CR LF ends a row.
std::vector<std::vector<std::string>> csv_fields(const std::string& text);

} // namespace catalog_fixture
