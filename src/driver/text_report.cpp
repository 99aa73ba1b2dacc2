/*
 * Runs one complete listing with its own failure state and exit chain, and returns the outcome to
 * the caller instead of ending the process. Normal and early ends both arrive as a program_stop,
 * so end_of_program does the cleanup in one place.
 */
#include "driver/text_report.hpp"

#include "driver/legacy_frame.hpp"
#include "failure/end_of_program.hpp"
#include "failure/stop.hpp"
#include "listing/list_library.hpp"

namespace {
struct report_run {
    host_context& host;
    failure_state failure;
    listing_state listing;
    exit_procedure saved;
};

// Closes the library when a stop leaves it open and reports a fault raised while it ran, as the
// main program's exit procedure does.
void report_exit_procedure(void* module) {
    auto& run = *static_cast<report_run*>(module);
    end_listing_module(run.host, run.failure, run.listing, run.saved);
}
} // namespace

text_report_outcome list_as_report(host_context& host, std::string_view name, listing_mode mode,
                                   bool pause) {
    // The exit procedure gets the address of `run`, so it is declared outside the try block and is
    // still alive when the handler runs the chain.
    report_run run{host, {}, {}, {}};
    listing_context ctx{host, run.failure, run.listing, mode, pause};
    text_report_outcome outcome;
    try {
        install_exit_procedure(run.failure.chain, run.saved, {report_exit_procedure, &run});
        console_output& out = host.out;
        write_banner(out);
        out.line_end();
        list_library(ctx, name);
        write_end_of_job(out);
        out.line_end();
        // Even a normal end is raised as a stop, with code 0, so that the handler below runs the
        // chain and sets the status.
        stop_program(0);
    } catch (const program_stop& stop) {
        outcome.status = end_of_program(host, run.failure, stop);
    }
    outcome.failure = ctx.cursor.failure();
    outcome.nr = run.listing.module_nr;
    return outcome;
}
