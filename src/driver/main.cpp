#include <string>
#include <string_view>
#include <vector>

#include "driver/long_main.hpp"
#include "driver/long_options.hpp"
#include "driver/run_program.hpp"
#include "failure/error_messages.hpp"
#include "host/system_host.hpp"

int main(int argc, char** argv) {
    system_host::prepare_process();
    // The raw first argument chooses the command line, before any parameter is collected.
    if (argc > 1 && chooses_long_options(argv[1])) return long_main(argc, argv);
    system_host host;
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    int status = run_program(arguments, host.context());
    // Output that was lost is said once where it can still be seen.
    if (std::uint16_t lost = host.context().out.first_failure()) {
        std::string_view text = error_message(lost);
        std::string line = "rizizazi: standard output: ";
        line += text.empty() ? "write failed (code " + std::to_string(lost) + ")" : std::string(text);
        line += '\n';
        host.report_on_standard_error(line);
    }
    return status;
}
