/*
 * Lists one library as a full report on the host's output and turns the way it ends into a status.
 * The end is always taken from a program_stop, which end_of_program evaluates.
 */
#include "driver/cli/text_report.hpp"

#include "driver/legacy/legacy_frame.hpp"
#include "failure/end_of_program.hpp"
#include "failure/stop.hpp"
#include "listing/list_library.hpp"

text_report_outcome list_as_report(host_context& host, std::string_view name,
                                   const report_choice& choice) {
    failure_state failure;
    listing_module run{host, failure};
    listing_context ctx{host, failure, run.listing, choice.mode, choice.pause};
    ctx.pages = choice.pages;
    host.out.set_lf_line_ends(choice.lf_line_ends);
    host.out.set_writes_after_failure(false);
    text_report_outcome outcome;
    try {
        install_listing_exit(run);
        console_output& out = host.out;
        write_banner(out);
        out.line_end();
        list_library(ctx, name);
        write_end_of_job(out);
        out.line_end();
        // A completed listing ends by the same route as one stopped midway, so both get their
        // status from end_of_program.
        stop_program(0);
    } catch (const program_stop& stop) {
        outcome.status = end_of_program(host, failure, stop);
    }
    outcome.failure = ctx.cursor.failure();
    outcome.nr = run.listing.module_nr;
    return outcome;
}
