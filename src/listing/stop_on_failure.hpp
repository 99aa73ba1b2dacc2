#pragma once
#include "library/read_failure.hpp"
#include "listing/listing_state.hpp"

// Ends the listing on a failure of the reader, as the report has it: a failed operation through
// the I/O check with its report, a read past the end as run-time error 100 at its place, a skip
// out of the file with exit code 100 and no message, a damaged entry and a parameter list of more
// than 30 with their message lines. `d` is the entry the failure happened in.
[[noreturn]] void stop_on_failure(listing_context& ctx, const read_failure& failure,
                                  const module_descriptor& d);

// Ends the listing when the reader's last step failed.
inline void check_step(listing_context& ctx, const module_descriptor& d) {
    if (ctx.cursor.failed()) stop_on_failure(ctx, ctx.cursor.failure(), d);
}
