#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "host/console.hpp"
#include "host/file_backend.hpp"

namespace fixture {

struct run_options {
    std::string keys;                // the key presses, one byte each
    file_system* files = nullptr;    // nullptr: the real file system
    output_sink* output = nullptr;   // nullptr: collected into run_result::output
    key_source* key_input = nullptr; // nullptr: the keys of `keys`
};

struct run_result {
    int status = 0;
    std::string output; // every byte written to standard output
    int key_waits = 0;  // how often a key was asked for
    std::uint16_t output_failure = 0;
};

// Runs the whole program in-process on the arguments, as the command line would give them. Faults
// are injected through the POSIX host's system calls (injected_calls.hpp).
run_result run_in_process(const std::vector<std::string>& arguments,
                          const run_options& options = {});

// A fresh directory that is the current directory while the object lives.
class temp_dir {
  public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes a file into the directory.
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    void write(const std::string& name, const std::string& text) const;
    // Sets a file's modification time (local time).
    void touch(const std::string& name, int year, int month, int day, int hour, int minute) const;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The report's lines split at CR LF; a last piece without a line end is kept as it is.
std::vector<std::string> report_lines(const std::string& output);

} // namespace fixture
