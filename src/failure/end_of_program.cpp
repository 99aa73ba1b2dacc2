/*
 * Brings a run to its end: it works through the exit chain, flushes the output, writes a line for
 * a fault still marked by its address, and forms the exit status. The line is built in a fixed
 * buffer by bare_runtime_error_line.
 */
#include "failure/end_of_program.hpp"

#include "text/format.hpp"

// The text takes 31 characters and the default line end 2, out of 40; add does not check the room,
// so a longer line end must fit in the remaining 9.
runtime_error_line bare_runtime_error_line(std::uint16_t exit_code, error_address address,
                                           std::string_view line_end) {
    runtime_error_line line;
    auto add = [&](std::string_view piece) {
        for (char c : piece)
            line.text[line.used++] = c;
    };
    unsigned status = exit_code & 0xFFu;
    add("Runtime error ");
    line.text[line.used++] = static_cast<char>('0' + status / 100);
    line.text[line.used++] = static_cast<char>('0' + status / 10 % 10);
    line.text[line.used++] = static_cast<char>('0' + status % 10);
    add(" at ");
    add(hex_digits_text(address.segment, 4));
    add(":");
    add(hex_digits_text(address.offset, 4));
    add(".");
    add(line_end);
    return line;
}

int end_of_program(host_context& host, failure_state& failure, const program_stop& stop) {
    exit_chain& chain = failure.chain;
    chain.exit_code = stop.exit_code;
    chain.address = stop.address;
    for (;;) {
        try {
            while (chain.current) {
                // The procedure is taken off the chain before its call, so one that raises a stop
                // is not called again. It puts its saved predecessor back itself to keep the chain
                // going.
                exit_procedure next = chain.current;
                chain.current = {};
                host.pending.code = 0;
                next.call(next.module);
            }
            break;
        } catch (const program_stop& again) {
            // A stop raised while a procedure runs replaces the outcome; the chain goes on from
            // where the procedure left it.
            chain.exit_code = again.exit_code;
            chain.address = again.address;
        }
    }
    // Buffered output goes first so that the direct write below comes after it.
    host.out.flush();
    if (!chain.address.none())
        host.out.write_direct(bare_runtime_error_line(static_cast<std::uint16_t>(chain.exit_code),
                                                      chain.address, host.out.line_end_text())
                                  .view());
    return static_cast<std::uint16_t>(chain.exit_code) & 0xFF;
}
