#pragma once
#include "failure/failure_state.hpp"
#include "host/host_context.hpp"

// The one end of every run: runs the exit procedures from the front of the chain, writes out
// standard output, writes the "Runtime error" line of a fault that no procedure reported, and
// returns the exit status (the low 8 bits of the exit code).
int end_of_program(host_context& host, failure_state& failure, const program_stop& stop);
