#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "driver/cli/cli_command_line.hpp"
#include "driver/cli/cli_options.hpp"

// Where a run's output goes: standard output, or the file --output names. The file is made before
// any file is read and put in place once every file has been tried, whatever their status; a run
// that breaks or fails to write it leaves the path as it was. The formats that write a database or
// a folder of tables make their own target and write nothing here.
class output_target {
  public:
    output_target(const cli_options& options, cli_host& io);
    // Makes the file ready. None when the output can be written, else the line that says why not.
    std::optional<std::string> open();
    output_sink& sink();
    // The line for a write that failed with `code`, naming the output.
    std::string write_failure_line(std::uint16_t code) const;
    // Puts the file in place. None when it is there (or the output is standard output), else the
    // line that says why not.
    std::optional<std::string> commit();

  private:
    std::optional<std::string> path_;
    cli_host& io_;
    staged_output_files host_files_;
    std::unique_ptr<output_file> file_;
};
