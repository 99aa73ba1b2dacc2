#pragma once
#include <cstdint>

// Where a run-time fault was raised: the number of the source unit and the line in it, so the same
// source always prints the same address. Both 0: no fault.
struct error_address {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    bool none() const { return segment == 0 && offset == 0; }
};

// Every end of the program travels up as this value, to the one place that runs the exit
// procedures: a normal stop carries only its code, a run-time fault also its address.
struct program_stop {
    std::int16_t exit_code = 0;
    error_address address;
};

// A normal stop with an exit code; the exit procedures run and report nothing.
[[noreturn]] void stop_program(std::uint16_t exit_code);

// A place in the source, taken where a fault is raised. It does what std::source_location does, by
// the compiler built-ins that g++ and clang++ share: clang 14 cannot compile std::source_location
// with the standard library of g++ 12.
struct source_place {
    const char* file;
    unsigned line;
    static constexpr source_place current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) {
        return {file, line};
    }
};

// A run-time fault, reported by the first exit procedure that finds it.
[[noreturn]] void raise_fault(std::uint16_t code, source_place where = source_place::current());

// The address of a place in the source.
error_address address_of(const source_place& where);
