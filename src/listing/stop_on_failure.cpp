/*
 * Ends the program after a failed step of the listing, in the way the failure's kind asks for. I/O
 * failures and faults go to their own reporters, damaged entries and overlong parameter lists get
 * a message built here, and a skip outside the file stops with at most a note. Whatever reaches
 * the end of the switch stops with the failure's code.
 */
#include "listing/stop_on_failure.hpp"

#include <string>

#include "failure/check_io.hpp"
#include "failure/key_service.hpp"
#include "failure/stop.hpp"
#include "failure/stop_texts.hpp"
#include "failure/stop_with.hpp"
#include "host/standard_streams.hpp"
#include "text/format.hpp"

namespace {
// The report ends without a word when a skip would leave the file; the reason is said beside it.
void note_silent_stop(listing_context& ctx, const read_failure& failure) {
    const std::string& name = ctx.state.library_file.name();
    // A library without a file name is reported as standard input.
    std::string text = name.empty() ? std::string("standard input") : name;
    text += ": entry ";
    text += int_text(ctx.state.module_nr).view();
    text += " at byte ";
    text += int_text(ctx.state.entry_start).view();
    text += " runs past the end of the file at byte ";
    text += int_text(failure.position).view();
    text += "; the listing stops there";
    say(*ctx.notes, text);
}
} // namespace

void stop_on_failure(listing_context& ctx, const read_failure& failure,
                     const module_descriptor& d) {
    // A read that a break ended is the break, not a failure of the file.
    poll_break();
    switch (failure.kind) {
    case failure_kind::io:
        // No break follows, because reporting the failure ends the program.
        report_io_failure(ctx.host, ctx.failure, ctx.state.library_file, failure.code);
    case failure_kind::past_end:
        raise_fault(failure.code, failure.place);
    case failure_kind::damaged: {
        std::string message(damaged_entry_text);
        message += int_text(failure.position).view();
        stop_with(ctx.out(), message, failure.code);
    }
    case failure_kind::too_many_params: {
        std::string message(too_many_params_text);
        message += int_text(d.nparams).view();
        message += " in ";
        // Kept as an offset, not a pointer, since appending the name may move the string's buffer.
        std::size_t name_at = message.size();
        message += name_text(d.name);
        // Only the name comes from the file, so only its characters are filtered for control
        // bytes.
        mark_controls(message.data() + name_at, message.data() + message.size(),
                      ctx.out().file_text_filter());
        stop_with(ctx.out(), message, failure.code);
    }
    case failure_kind::skip_outside:
        // Without a notes sink the stop stays silent; the exit code is the same either way.
        if (ctx.notes) note_silent_stop(ctx, failure);
        break;
    case failure_kind::none:
        break;
    }
    stop_program(failure.code);
}
