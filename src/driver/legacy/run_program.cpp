#include "driver/legacy/run_program.hpp"

#include <new>

#include "driver/legacy/command_line.hpp"
#include "driver/legacy/legacy_frame.hpp"
#include "failure/end_of_program.hpp"
#include "failure/key_unit.hpp"
#include "failure/stop.hpp"
#include "host/break_flag.hpp"
#include "host/standard_streams.hpp"
#include "listing/list_library.hpp"
#include "params/support_unit.hpp"

namespace {
constexpr std::uint16_t heap_overflow = 203;
constexpr int break_status = 255;

// Runs the main program, a module that lists, to its normal end; every other end is raised as a
// program_stop.
void run_main_program(listing_module& program, support_unit& support,
                      std::span<const std::string_view> arguments) {
    install_listing_exit(program);
    command_options options;
    interpret_command_line(program.host, arguments, support.store, options);
    console_output& out = program.host.out;
    if (options.banner_flag) write_banner(out);
    out.line_end();
    listing_context ctx{program.host, program.failure, program.listing, options.mode,
                        options.pause_flag};
    ctx.notes = program.host.errors;
    if (options.library_name.empty() && program.host.standard_input_is_terminal &&
        program.host.errors)
        say(*program.host.errors, "the library is read from standard input, a terminal: type or "
                                  "paste it and end it with the end-of-file key, or give its name "
                                  "as the first argument");
    list_library(ctx, options.library_name);
    if (options.banner_flag) write_end_of_job(out);
    out.line_end();
}
} // namespace

int run_program(std::span<const std::string_view> arguments, host_context& host) {
    failure_state failure;
    key_unit keys{failure.chain, {}};
    support_unit support{host, failure, {}, {}};
    listing_module program{host, failure};
    // The normal end is a stop with code 0 as well; it is not thrown, so a run that lists its
    // library to the end does not pay for unwinding.
    program_stop stop{};
    try {
        try {
            start_key_service(keys);
            start_support_unit(support, arguments);
            run_main_program(program, support, arguments);
        } catch (const std::bad_alloc&) {
            raise_fault(heap_overflow, fault_place::main_heap);
        }
    } catch (const program_stop& raised) {
        stop = raised;
    }
    int status = end_of_program(host, failure, stop);
    // Output that could not be written never ends with status 0.
    if (status == 0 && host.out.first_failure() != 0) status = host.out.first_failure() & 0xFF;
    // Nor does a break that came while the last of the output was written.
    if (status == 0 && break_requested.load()) status = break_status;
    return status;
}
