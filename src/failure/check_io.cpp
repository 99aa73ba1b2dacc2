/*
 * Reports a failed file operation, closes the registered files and stops the program with the I/O
 * code.
 */
#include "failure/check_io.hpp"

#include "failure/error_messages.hpp"
#include "failure/stop.hpp"
#include "text/format.hpp"

void report_io_failure(host_context& host, failure_state& failure, const raw_file& file,
                       std::uint16_t code) {
    console_output& out = host.out;
    out.line_end();
    out.put("**  File I/O Error ");
    out.put(int_text(code));
    out.put("   ");
    // A code without a text leaves the line open, so " File " follows on the same line.
    if (std::string_view text = error_message(code); !text.empty()) out.line(text);
    out.put(" File ");
    out.put_file_text(file.name());
    out.line_end();
    // Slots run from 1 to 8, and a slot may be null or hold a file already closed.
    for (int slot = 1; slot <= 8; ++slot) {
        raw_file* open = failure.open_files[slot];
        if (open && open->is_open()) open->close(host);
    }
    out.line(" Program terminated.");
    stop_program(code);
}
