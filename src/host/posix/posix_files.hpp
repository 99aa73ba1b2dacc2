#pragma once
#include <string>

#include "host/file_backend.hpp"
#include "host/posix/system_calls.hpp"

// The host's own file system, reached through DOS names: each part of a name is used as it stands
// when it exists, otherwise the directory entries that match it without regard to ASCII case are
// tried in byte order until the whole name is found. When other whole names would match too, one
// line on standard error says which one is listed. Opening, reading, repositioning and closing go
// through the system calls it is given; finding a name's parts on disk does not.
//
// A FIFO that is closed before anything was read from it (the test of its existence) stays open,
// and the next open of the same path takes that descriptor: a writer that has written all and gone
// before a second open could be made has its data read, instead of the second open waiting for a
// writer that never comes.
struct parked_fifo {
    int fd = -1;
    std::string path;
};

// The host path that a DOS name stands for, empty when no host file can have that name, and
// whether other whole names matched it as well when case is ignored.
struct host_path {
    std::string path;
    bool others = false;
};
host_path host_path_of(std::string_view dos_name);

class posix_file_system final : public file_system {
  public:
    explicit posix_file_system(system_calls& calls = real_system_calls()) : calls_(calls) {}
    ~posix_file_system() override;
    posix_file_system(const posix_file_system&) = delete;
    posix_file_system& operator=(const posix_file_system&) = delete;
    std::unique_ptr<file_backend> open(std::string_view dos_name, std::uint16_t& error) override;
    std::string full_path(std::string_view dos_name) override;
    // True once standard input has been opened as a file: it then carries data, not keys.
    bool standard_input_taken() const { return standard_input_taken_; }
    system_calls& calls() const { return calls_; }

  private:
    host_path look_up(std::string_view dos_name);

    system_calls& calls_;
    bool standard_input_taken_ = false;
    std::string said_others_of_; // the last path that other names matched too
    parked_fifo parked_;
    // The last name that was found, and its host path, forgotten when its open fails: the tests
    // of a name's existence and the open that follows them look the name up once.
    std::string found_name_;
    host_path found_;
};

// The name of the current directory, empty when it has none to give (deleted, or deeper than a
// path can be). Held on the heap, not in a path-sized buffer on the stack.
std::string current_directory();

// A descriptor open for reading as a file of the host: its reads, size, repositioning, stamp and
// close are made through `calls`, which must outlive it.
// `mappable`: false for a file that is to be read through copies only.
std::unique_ptr<file_backend> posix_file_of(system_calls& calls, int fd, bool mappable = true);
