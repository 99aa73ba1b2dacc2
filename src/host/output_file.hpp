#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/console.hpp"

// A named file that a run's output goes to in place of standard output, which it gets whole or
// not at all: the bytes are written under a temporary name beside it, and the temporary replaces
// it only at `commit`. An output file that is never committed leaves no trace: the old file at
// its path, if there was one, stays as it was.
class output_file : public output_sink {
  public:
    // Writes out what is still held, closes the temporary and renames it over the target. None on
    // success, else why not (and the temporary is gone).
    virtual std::optional<std::string> commit() = 0;
    // Why the first write that failed did, none while none has.
    virtual std::optional<std::string> write_failure() const = 0;
};

// What makes the output files of a run: the host's make them through staged_output; a test may
// give its own, whose writes fail where it chooses.
class output_files {
  public:
    virtual ~output_files() = default;
    // The output file for `target`, or none and why not in `why`.
    virtual std::unique_ptr<output_file> open(std::string_view target, std::string& why) = 0;
};

// The host's output files; with `sync`, each reaches the disk before and after its rename.
class staged_output_files final : public output_files {
  public:
    explicit staged_output_files(bool sync = true) : sync_(sync) {}
    std::unique_ptr<output_file> open(std::string_view target, std::string& why) override;

  private:
    bool sync_;
};
