#pragma once
#include <string_view>

// Text written straight on standard output or standard error, past the report's buffer and with
// nothing to allocate: for messages outside the report, and for the moment when there is no host
// to write through (making it is what failed). What cannot be written is dropped; a write that
// takes only part of the text is continued.
void write_on_standard_output(std::string_view text);
void write_on_standard_error(std::string_view text);
