/*
 * Writes the lines around a listing and links the listing module into the exit chain, so that its
 * cleanup runs from end_of_program however the run ends.
 */
#include "driver/legacy/legacy_frame.hpp"

#include <string_view>

#include "failure/report_runtime_error.hpp"

void write_banner(console_output& out) {
    constexpr std::string_view release = "RAREroruro,  rel. 1.23,   19";
    constexpr std::string_view release_date = "92/10/16";
    out.blanks(7);
    out.put(release);
    // The release text ends in "19", so the pieces "92", "10" and "16" complete it as
    // "1992.10.16".
    out.put(release_date.substr(0, 2));
    out.put(".");
    out.put(release_date.substr(3, 2));
    out.put(".");
    out.put(release_date.substr(6, 2));
    out.line_end();
}

namespace {
void listing_exit_procedure(void* module) {
    auto& m = *static_cast<listing_module*>(module);
    if (m.listing.library_open) m.listing.library_file.close(m.host);
    report_runtime_error(m.host, m.failure, called_from_line);
    m.failure.chain.current = m.saved;
}
} // namespace

// The chain keeps the address of `module`, which must therefore stay alive until end_of_program
// has returned.
void install_listing_exit(listing_module& module) {
    install_exit_procedure(module.failure.chain, module.saved, {listing_exit_procedure, &module});
}

void write_end_of_job(console_output& out) {
    out.line_end();
    out.line("--   end of job.");
}
