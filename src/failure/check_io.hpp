#pragma once
#include "failure/failure_state.hpp"
#include "host/host_context.hpp"
#include "host/raw_file.hpp"

// Takes the pending I/O result after an operation on `file`. A failure is reported with its code,
// its text and the file's name, every registered file still open is closed, and the program stops
// with the code as exit status; on success it returns and writes nothing.
void check_io(host_context& host, failure_state& failure, const raw_file& file);
