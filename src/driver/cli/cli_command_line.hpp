#pragma once
#include <span>
#include <string_view>

#include "host/console.hpp"
#include "host/host_path_files.hpp"
#include "host/output_file.hpp"

// What the long-option command line needs of its host: files by host names, standard output,
// keys for --pause, standard error for its messages, whether standard input is a terminal, and
// whether standard error is a terminal of its own (where the progress is shown), what makes the
// file that --output names (none: the host's own), and whether standard error is standard output's
// file too.
struct cli_host {
    host_path_files& files;
    output_sink& output;
    key_source& keys;
    output_sink& errors;
    bool input_is_terminal = false;
    bool errors_on_own_terminal = false; // standard error is a terminal standard output is not
    output_files* outputs = nullptr;
    bool errors_share_output = false; // standard error is the same file as standard output
};

// One whole run of the long-option command line (arguments without the program name). Returns the
// exit status: 0 every file read to its end, 1 a file could not be read whole, 2 a usage error, a
// file that could not be opened or an output that could not be written, 255 a break; where
// several apply, 255, then 2, then 1.
int run_cli_command_line(std::span<const std::string_view> arguments, cli_host& io);
