#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "failure/error_address.hpp"
#include "failure/failure_state.hpp"
#include "host/host_context.hpp"

// The "Runtime error NNN at SSSS:OOOO." line with its line end, held by value: it is made without
// taking memory, since memory may be what has run out.
struct runtime_error_line {
    char text[40];
    std::size_t used = 0;
    std::string_view view() const { return {text, used}; }
};
runtime_error_line bare_runtime_error_line(std::uint16_t exit_code, error_address address,
                                           std::string_view line_end = "\r\n");

// The one end of every run: runs the exit procedures from the front of the chain, writes out
// standard output, writes the "Runtime error" line of a fault that no procedure reported, and
// returns the exit status (the low 8 bits of the exit code).
int end_of_program(host_context& host, failure_state& failure, const program_stop& stop);
