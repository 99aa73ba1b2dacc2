#pragma once
#include "failure/failure_state.hpp"
#include "host/host_context.hpp"
#include "host/raw_file.hpp"

// Takes the pending I/O result after an operation on `file`. A failure is reported with its code,
// its text and the file's name, every registered file still open is closed, and the program stops
// with the code as exit status; on success it returns and writes nothing.
inline void check_io(host_context& host, failure_state& failure, const raw_file& file);

// The report and stop of check_io for a code that is not 0.
[[noreturn]] void report_io_failure(host_context& host, failure_state& failure,
                                    const raw_file& file, std::uint16_t code);

inline void check_io(host_context& host, failure_state& failure, const raw_file& file) {
    std::uint16_t code = host.pending.take();
    if (code != 0) report_io_failure(host, failure, file, code);
}
