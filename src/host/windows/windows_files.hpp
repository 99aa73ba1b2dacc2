#pragma once
#include <string>
#include <string_view>
#include <windows.h>

#include "host/file_backend.hpp"

// UTF-8 as the system's wide text; invalid bytes become U+FFFD.
std::wstring wide_of(std::string_view text);
// `length` wide characters as UTF-8.
std::string utf8_of(const wchar_t* text, int length);

// One open handle as a file: a disk file is repositioned and has a size, any other handle (a pipe,
// the console, a device) is a stream that moves forward by reading. The backend owns the handle.
std::unique_ptr<file_backend> windows_file_of(HANDLE handle);

// The Windows file system, reached through DOS names. Here the DOS rules are the host's own:
// backslashes, drive letters and case-insensitive names need no translation, so a name goes to the
// system as it is given. A name with a slash is not found, as on every host: a slash starts an
// option and is never a separator.
class windows_file_system final : public file_system {
  public:
    std::unique_ptr<file_backend> open(std::string_view dos_name, std::uint16_t& error) override;
    std::string full_path(std::string_view dos_name) override;
    // True once standard input has been opened as a file: it then carries data, not keys.
    bool standard_input_taken() const { return standard_input_taken_; }

  private:
    bool standard_input_taken_ = false;
};
