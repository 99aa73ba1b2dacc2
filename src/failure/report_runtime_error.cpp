/*
 * Writes the fault report piece by piece and takes the pending I/O code after each, so a failed
 * write or close leaves by exception as a new fault. The address in the chain marks a fault as
 * unreported: with none there is nothing to do, and it is cleared only once the last line has
 * passed its test.
 */
#include "failure/report_runtime_error.hpp"

#include "failure/error_messages.hpp"
#include "failure/stop.hpp"
#include "host/raw_file.hpp"
#include "text/format.hpp"

namespace {
// Each piece of the report is tested at once: its failure becomes the fault to report instead.
void test_piece(host_context& host) {
    if (std::uint16_t code = host.pending.take()) raise_fault(code, fault_place::report_piece);
}
} // namespace

void report_runtime_error(host_context& host, failure_state& failure,
                          std::string_view caller_line) {
    exit_chain& chain = failure.chain;
    if (chain.address.none()) return;
    console_output& out = host.out;
    out.line(caller_line);
    test_piece(host);
    out.put("*** Runtime error ( ");
    out.put(int_text(chain.exit_code));
    out.put("): ");
    test_piece(host);
    if (std::string_view text = error_message(chain.exit_code); !text.empty()) {
        out.put(text);
    } else {
        out.put("Error code ");
        out.put(int_text(chain.exit_code));
    }
    test_piece(host);
    out.put(",  called from ");
    out.put(hex_digits_text(chain.address.segment, 4));
    out.put(":");
    out.put(hex_digits_text(chain.address.offset, 4));
    out.line_end();
    test_piece(host);
    for (int slot = 1; slot <= 8; ++slot) {
        raw_file* open = failure.open_files[slot];
        if (!open || !open->is_open()) continue;
        // The close comes before its line, so a file is named only once its close has succeeded.
        open->close(host);
        test_piece(host);
        out.put("  File closed: ");
        out.put_file_text(open->name());
        out.line_end();
        test_piece(host);
    }
    out.line(" Program terminated.");
    test_piece(host);
    // A later call then returns at once instead of reporting the fault twice.
    chain.address = {};
}
