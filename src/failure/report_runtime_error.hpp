#pragma once
#include <string_view>

#include "failure/failure_state.hpp"
#include "host/host_context.hpp"

// Writes the report of the pending run-time fault under `caller_line`: its code, text and address,
// the files it closed. A write or close that fails on the way becomes a new fault in its place.
void report_runtime_error(host_context& host, failure_state& failure, std::string_view caller_line);
