/*
 * Sets up the process's host, hands its streams, files and arguments to the command line's run,
 * and returns that run's exit status.
 */
#include "driver/cli/cli_main.hpp"

#include <string_view>
#include <vector>

#include "driver/cli/cli_command_line.hpp"
#include "host/cli_system_host.hpp"

int cli_main(int argc, char** argv) {
    cli_system_host host;
    std::vector<std::string> arguments = cli_system_host::arguments(argc, argv);
    // The views point into the strings of arguments, which must stay unchanged until the run
    // returns.
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    cli_host io{host.files(),
                host.output(),
                host.keys(),
                host.errors(),
                host.standard_input_is_terminal(),
                host.standard_error_is_own_terminal()};
    io.errors_share_output = host.standard_streams_share_file();
    return run_cli_command_line(views, io);
}
