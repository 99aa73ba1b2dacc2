#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

// A temporary file that holds bytes a run cannot keep in memory: made in $TMPDIR (else the
// system's temporary folder), with no name left behind (it is gone once closed, whatever ends
// the process), written to its end and then read back from its start.
class spill_file {
  public:
    virtual ~spill_file() = default;
    // 0, or the DOS code of a write that failed.
    virtual std::uint16_t write_all(const char* bytes, std::size_t count) = 0;
    // Moves the next read to the start; 0 or the DOS code.
    virtual std::uint16_t rewind() = 0;
    // Up to `count` bytes, 0 at the end; a failure sets `error`.
    virtual std::size_t read_some(char* into, std::size_t count, std::uint16_t& error) = 0;
};

// A new temporary file, or none with the DOS code of the failure.
std::unique_ptr<spill_file> make_spill_file(std::uint16_t& error);

// How many processors this process may run on (at least 1).
unsigned available_cores();
