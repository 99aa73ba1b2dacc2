/*
 * Builds the host, bundles its files, output, keys and errors into a long_host, and returns the
 * status of run_long_command_line.
 */
#include "driver/cli/long_main.hpp"

#include <string_view>
#include <vector>

#include "driver/cli/long_command_line.hpp"
#include "host/catalog_host.hpp"

int long_main(int argc, char** argv) {
    catalog_host host;
    std::vector<std::string> arguments = catalog_host::arguments(argc, argv);
    // The views point into `arguments`, which must outlive the run.
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    long_host io{host.files(), host.output(), host.keys(), host.errors(),
                 host.standard_input_is_terminal()};
    return run_long_command_line(views, io);
}
