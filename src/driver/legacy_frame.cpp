/*
 * Writes the lines around a listing and holds the cleanup that a listing's exit procedure calls
 * when its run ends.
 */
#include "driver/legacy_frame.hpp"

#include <string_view>

#include "failure/report_runtime_error.hpp"

void write_banner(console_output& out) {
    constexpr std::string_view release = "RAREroruro,  rel. 1.23,   19";
    constexpr std::string_view release_date = "92/10/16";
    out.blanks(7);
    out.put(release);
    // Cut from "92/10/16" and put behind the "19" that ends the release text, the pieces read
    // "1992.10.16".
    out.put(release_date.substr(0, 2));
    out.put(".");
    out.put(release_date.substr(3, 2));
    out.put(".");
    out.put(release_date.substr(6, 2));
    out.line_end();
}

// `saved` goes back into the chain last, so end_of_program calls the replaced procedure next.
void end_listing_module(host_context& host, failure_state& failure, listing_state& listing,
                        exit_procedure saved) {
    if (listing.library_open) listing.library_file.close(host);
    report_runtime_error(host, failure, called_from_line);
    failure.chain.current = saved;
}

void write_end_of_job(console_output& out) {
    out.line_end();
    out.line("--   end of job.");
}
