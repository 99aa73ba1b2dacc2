#pragma once
#include <string>
#include <string_view>

#include "host/console.hpp"
#include "host/control_filter.hpp"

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
// True when standard input is a terminal (the console on Windows), where reading it means waiting
// for someone to type.
bool standard_input_is_terminal();
// True when standard error is a terminal that standard output is not: where a line that tells how
// a run gets on can be drawn without landing among the output.
bool standard_error_is_own_terminal();
// True when standard output and standard error are one file (2>&1 into a file, a pipe or a
// terminal): lines said on standard error then have to wait for the output written before them.
bool standard_streams_share_file();

// Standard error as a sink for message lines; it tells whether it is a terminal.
class standard_error_sink final : public output_sink {
  public:
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        write_on_standard_error({bytes, count});
        return 0;
    }
    control_filter file_text_filter() const override { return standard_error_filter(); }
};

// One message line, "rizizazi: TEXT", its control bytes shown as `sink` shows file text (TEXT may
// name a file). Every message outside the report goes through it.
inline void say(output_sink& sink, std::string_view text) {
    std::string line = "rizizazi: ";
    line += text;
    mark_controls(line.data(), line.data() + line.size(), sink.file_text_filter());
    line += '\n';
    sink.write_all(line.data(), line.size());
}

// A message line on standard error itself, for the host's own messages.
inline void say_on_standard_error(std::string_view text) {
    standard_error_sink sink;
    say(sink, text);
}
