#include "failure/stop_with.hpp"

#include "failure/stop.hpp"

void stop_with(console_output& out, std::string_view message, std::uint16_t exit_code) {
    out.line(message.substr(0, 255));
    stop_program(exit_code);
}
