#include "failure/end_of_program.hpp"

#include "text/format.hpp"

int end_of_program(host_context& host, failure_state& failure, const program_stop& stop) {
    exit_chain& chain = failure.chain;
    chain.exit_code = stop.exit_code;
    chain.address = stop.address;
    for (;;) {
        try {
            while (chain.current) {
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
    host.out.flush();
    if (!chain.address.none()) {
        char line[40];
        std::size_t used = 0;
        auto add = [&](std::string_view piece) {
            for (char c : piece) line[used++] = c;
        };
        unsigned status = static_cast<std::uint16_t>(chain.exit_code) & 0xFFu;
        add("Runtime error ");
        line[used++] = static_cast<char>('0' + status / 100);
        line[used++] = static_cast<char>('0' + status / 10 % 10);
        line[used++] = static_cast<char>('0' + status % 10);
        add(" at ");
        add(hex_digits_text(chain.address.segment, 4));
        add(":");
        add(hex_digits_text(chain.address.offset, 4));
        add(".\r\n");
        host.out.write_direct(std::string_view(line, used));
    }
    return static_cast<std::uint16_t>(chain.exit_code) & 0xFF;
}
