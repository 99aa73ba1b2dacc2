#pragma once
#include "host/file_backend.hpp"

// The host's own file system, reached through DOS names: each part of a name is used as it stands
// when it exists, otherwise the first directory entry (in byte order) that matches it without
// regard to ASCII case.
class posix_file_system final : public file_system {
  public:
    std::unique_ptr<file_backend> open(std::string_view dos_name, std::uint16_t& error) override;
    std::string full_path(std::string_view dos_name) override;
    // True once standard input has been opened as a file: it then carries data, not keys.
    bool standard_input_taken() const { return standard_input_taken_; }

  private:
    bool standard_input_taken_ = false;
};

// The host path that a DOS name stands for; empty when no host file can have that name.
std::string host_path_of(std::string_view dos_name);
