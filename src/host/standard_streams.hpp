#pragma once
#include <string>
#include <string_view>

#include "text/control_filter.hpp"

// Text written straight on standard output or standard error, past the report's buffer and with
// nothing to allocate: for messages outside the report, and for the moment when there is no host
// to write through (making it is what failed). What cannot be written is dropped; a write that
// takes only part of the text is continued.
void write_on_standard_output(std::string_view text);
void write_on_standard_error(std::string_view text);

// How text that came from a file is to be shown on standard output and on standard error: with its
// control bytes as '?' where the stream is a terminal, exactly otherwise.
control_filter standard_output_filter();
control_filter standard_error_filter();

// One message line on standard error, "rizizazi: TEXT", its control bytes shown as '?' when
// standard error is a terminal (TEXT may name a file). Messages outside the report share it.
inline void say_on_standard_error(std::string_view text) {
    std::string line = "rizizazi: ";
    line += text;
    mark_controls(line.data(), line.data() + line.size(), standard_error_filter());
    line += '\n';
    write_on_standard_error(line);
}
