#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "driver/cli/cli_main.hpp"
#include "driver/cli/cli_options.hpp"
#include "driver/legacy/misplaced_options.hpp"
#include "driver/legacy/run_program.hpp"
#include "failure/end_of_program.hpp"
#include "failure/error_messages.hpp"
#include "failure/exception_room.hpp"
#include "host/standard_streams.hpp"
#include "host/system_host.hpp"
#include "text/format.hpp"

namespace {
constexpr std::uint16_t heap_overflow = 203;
constexpr int cli_out_of_memory_status = 2;

// Memory for the host or the argument list could not be had. The main program has installed no
// exit procedure yet to report it, so the fault gets the bare line, and where even that cannot be
// written, the status alone tells.
int heap_overflow_at_start() {
    write_on_standard_output(
        bare_runtime_error_line(heap_overflow, address_of(fault_place::start_heap)).view());
    return heap_overflow;
}

// Output that was lost is said once where it can still be seen. The line is put together in place:
// memory may be what ran out.
void report_lost_output(std::uint16_t lost) {
    char line[160];
    std::size_t used = 0;
    auto add = [&](std::string_view piece) {
        std::size_t room = sizeof line - 1 - used;
        piece = piece.substr(0, std::min(piece.size(), room));
        std::copy(piece.begin(), piece.end(), line + used);
        used += piece.size();
    };
    add("rizizazi: standard output: ");
    if (std::string_view text = error_message(lost); !text.empty()) {
        add(text);
    } else {
        add("write failed (code ");
        add(int_text(lost));
        add(")");
    }
    line[used++] = '\n';
    write_on_standard_error({line, used});
}

// Memory ran out on the long command line: said without allocating. A run that could not finish
// is trouble, as a file that could not be opened is.
int cli_out_of_memory() {
    write_on_standard_error("rizizazi: out of memory\n");
    return cli_out_of_memory_status;
}
// The program's run, to its exit status; every object it made is gone when it returns.
int run_main(int argc, char** argv) {
    system_host::prepare_process();
    // The raw first argument chooses the command line, before any parameter is collected.
    bool cli = argc > 1 && chooses_cli_command_line(argv[1]);
    // Where the runtime could not take its reserve for exceptions, the first allocation that
    // failed would abort the process: memory has run out before anything could be done.
    if (!room_for_exceptions()) return cli ? cli_out_of_memory() : heap_overflow_at_start();
    if (cli) {
        try {
            return cli_main(argc, argv);
        } catch (const std::bad_alloc&) {
            return cli_out_of_memory();
        }
    }
    std::optional<system_host> host;
    std::vector<std::string_view> arguments;
    try {
        host.emplace();
        arguments.assign(argv + 1, argv + argc);
    } catch (const std::bad_alloc&) {
        return heap_overflow_at_start();
    }
    try {
        if (auto note = misplaced_options_note(arguments)) say_on_standard_error(*note);
    } catch (const std::bad_alloc&) {
        // The note is a courtesy; the run goes on without it.
    }
    int status = run_program(arguments, host->context());
    if (std::uint16_t lost = host->context().out.first_failure()) report_lost_output(lost);
    return status;
}
} // namespace

int main(int argc, char** argv) {
    system_host::end_process(run_main(argc, argv));
}
