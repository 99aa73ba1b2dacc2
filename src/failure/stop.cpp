/*
 * Both stops are thrown as one type; an empty address marks the normal one.
 */
#include "failure/stop.hpp"

void stop_program(std::uint16_t exit_code) {
    throw program_stop{static_cast<std::int16_t>(exit_code), {}};
}

void raise_fault(std::uint16_t code, fault_place where) {
    throw program_stop{static_cast<std::int16_t>(code), address_of(where)};
}
