/*
 * Checks for a break on both sides of the wait for a key, since one may arrive during it.
 */
#include "failure/key_service.hpp"

#include "failure/stop.hpp"
#include "host/break_flag.hpp"

namespace {
constexpr int ctrl_c = 3;
constexpr std::uint16_t break_exit_code = 255;
} // namespace

void poll_break() {
    if (break_requested.load()) stop_program(break_exit_code);
}

char read_key(host_context& host) {
    host.out.flush();
    poll_break();
    int key = host.keys.next_key();
    if (key == key_break || key == ctrl_c || break_requested.load()) stop_program(break_exit_code);
    // Ended input counts as Enter, so a pause goes on instead of hanging.
    if (key == key_end_of_input) return '\r';
    return static_cast<char>(key);
}

void wait_for_key(host_context& host) {
    host.out.put("press any to continue ");
    read_key(host);
}
