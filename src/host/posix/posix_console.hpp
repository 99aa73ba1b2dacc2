#pragma once
#include "host/console.hpp"
#include "host/posix/system_calls.hpp"
#include "host/standard_streams.hpp"

class posix_file_system;
class raw_terminal;

// Standard output of the process.
class posix_output final : public output_sink {
  public:
    explicit posix_output(system_calls& calls = real_system_calls()) : calls_(calls) {}
    std::uint16_t write_all(const char* bytes, std::size_t count) override;
    control_filter file_text_filter() const override { return filter_; }

  private:
    system_calls& calls_;
    control_filter filter_ = standard_output_filter();
};

// Keys from standard input. A terminal is read raw and without echo, an escape sequence as one
// two-character key (0, then a code byte). Anything else gives one byte a key, and its end ends
// every wait at once, so a batch run never hangs. While standard input carries the library or a
// parameter file, keys come from the controlling terminal, or end at once when there is none.
class posix_keys final : public key_source {
  public:
    explicit posix_keys(const posix_file_system& files, system_calls& calls = real_system_calls())
        : files_(files), calls_(calls) {}
    ~posix_keys() override;
    int next_key() override;

  private:
    int key_fd();
    int read_byte(int fd);
    int read_terminal_key(int fd);
    int wait_for_terminal_byte(int fd, raw_terminal& terminal);
    bool byte_follows(int fd);

    const posix_file_system& files_;
    system_calls& calls_;
    int tty_fd_ = -2; // -2: not opened yet, -1: none
    int pending_code_ = -1;
};

// Routes SIGINT into the break flag; a blocking read then returns with EINTR.
void install_break_handler();
