#pragma once
#include <cstdint>

#include "failure/error_address.hpp"
#include "failure/fault_place.hpp"

// Every end of the program travels up as this value, to the one place that runs the exit
// procedures: a normal stop carries only its code, a run-time fault also its address.
struct program_stop {
    std::int16_t exit_code = 0;
    error_address address;
};

// A normal stop with an exit code; the exit procedures run and report nothing.
[[noreturn]] void stop_program(std::uint16_t exit_code);

// A run-time fault raised at `where`, reported by the first exit procedure that finds it.
[[noreturn]] void raise_fault(std::uint16_t code, fault_place where);
