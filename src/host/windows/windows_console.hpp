#pragma once
#include "host/console.hpp"
#include "host/standard_streams.hpp"

class windows_file_system;

// Standard output of the process, written with WriteFile: the report carries its own CR LF, so no
// text-mode translation may touch it.
class windows_output final : public output_sink {
  public:
    std::uint16_t write_all(const char* bytes, std::size_t count) override;
    control_filter file_text_filter() const override { return filter_; }

  private:
    control_filter filter_ = standard_output_filter();
};

// Keys from standard input. A console is read key by key without echo, as DOS reads the keyboard:
// a key with a character gives that character, a function or cursor key gives 0 and then its code.
// Anything else gives one byte a key, and its end ends every wait at once, so a batch run never
// hangs. While standard input carries the library or a parameter file, keys come from the console
// of the process, or end at once when there is none.
class windows_keys final : public key_source {
  public:
    explicit windows_keys(const windows_file_system& files) : files_(files) {}
    ~windows_keys() override;
    int next_key() override;

  private:
    void* key_handle();
    int read_console_key(void* console);
    int read_byte(void* stream);

    const windows_file_system& files_;
    void* console_ = nullptr; // the console opened when standard input carries data
    bool console_tried_ = false;
    int pending_code_ = -1;
};

// Turns Ctrl-C and Ctrl-Break at the console into a break request.
void install_break_handler();
