/*
 * A message longer than max_message is cut before it is written and the stop thrown.
 */
#include "failure/stop_with.hpp"

#include "failure/stop.hpp"
#include "text/limits.hpp"

void stop_with(console_output& out, std::string_view message, std::uint16_t exit_code) {
    out.line(message.substr(0, max_message));
    stop_program(exit_code);
}
