#pragma once
#include <cstdint>
#include <optional>

#include "failure/failure_state.hpp"
#include "host/host_context.hpp"
#include "host/raw_file.hpp"
#include "library/entry_reader.hpp"
#include "library/library_cursor.hpp"
#include "listing/dump_kernel.hpp"
#include "listing/listing_mode.hpp"

// The state of the listing for one run: the counted lines (16 bits, wrapping), the running module
// number, the library file and whether it is open, the current parameter list, and the way the
// code dumps are laid out, chosen at the first dump.
struct listing_state {
    std::uint16_t line_count = 0;
    std::uint16_t module_nr = 0;
    raw_file library_file;
    bool library_open = false;
    std::int64_t entry_start = 0; // of the entry being listed
    param_table params;
    std::optional<dump_path> dump;
};

struct listing_context {
    host_context& host;
    failure_state& failure;
    listing_state& state;
    listing_mode mode = listing_mode::lookup;
    bool pause_flag = false;
    library_cursor cursor{host, state.library_file};
    // Where a stop that the report itself leaves silent is said; none: it is not said.
    output_sink* notes = nullptr;
    // Pages of 60 lines with their headings behind form feeds, as the legacy report has them;
    // without, only the first page's heading.
    bool pages = true;

    console_output& out() { return host.out; }
};
