#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/cli/command_outputs.hpp"
#include "driver/cli/held_output.hpp"

// One file's part of a run's output, read by a job of its own.
struct file_part {
    int status = 0;                      // as command_output::file returns it
    std::unique_ptr<held_output> output; // its bytes for standard output
    std::string errors;                  // its lines for standard error
    std::uint16_t held_failure = 0;      // the DOS code of a failure to hold its output aside
    catalog_tally tally;                 // what its writer counted
};

// Takes each file's part on the calling thread, in file order; false ends the run.
using part_taker = std::function<bool(std::size_t place, file_part& part)>;

// Reads the files up to `jobs` at once, each into a part made by `whole.part`, and hands each
// part to `take` in file order. A file is begun only while it is fewer than `jobs` places ahead
// of the next one to take, so at most `jobs` parts are held at any time. Once `take` says no, or
// a break is asked for, no file is begun any more, and the call returns when every job has
// ended. A thread that the system cannot make means a job fewer; where none can be made, no file
// is read and the call says so. A job that runs out of memory ends the run: the call throws
// std::bad_alloc once every job has ended.
enum class jobs_end : std::uint8_t { done, broken, none_started };
jobs_end read_files_at_once(const std::vector<listed_file>& files, unsigned jobs, cli_host& io,
                            const cli_options& options, const command_output& whole,
                            const part_taker& take);
