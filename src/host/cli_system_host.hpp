#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/console.hpp"
#include "host/host_path_files.hpp"
#include "host/standard_streams.hpp"

// The host of a real process for the long-option command line: files by their host names,
// standard output, keys, and standard error for its messages.
class cli_system_host {
  public:
    cli_system_host();
    ~cli_system_host();
    host_path_files& files() { return files_; }
    output_sink& output() { return output_; }
    key_source& keys() { return keys_; }
    output_sink& errors() { return errors_; }
    bool standard_input_is_terminal() { return ::standard_input_is_terminal(); }
    bool standard_error_is_own_terminal() { return ::standard_error_is_own_terminal(); }
    bool standard_streams_share_file() { return ::standard_streams_share_file(); }
    // The command-line arguments without the program name, as UTF-8 (on Windows from the wide
    // command line, so names outside the ANSI code page survive).
    static std::vector<std::string> arguments(int argc, char** argv);

  private:
    struct parts;
    std::unique_ptr<parts> parts_;
    host_path_files& files_;
    output_sink& output_;
    key_source& keys_;
    output_sink& errors_;
};
