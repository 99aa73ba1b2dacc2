#pragma once
#include <string_view>

#include "host/host_context.hpp"
#include "library/read_failure.hpp"
#include "listing/listing_mode.hpp"

// The whole legacy report of one file, as the legacy program prints it for that file alone: the
// banner, the listing with its own page numbering and in-band stops, the end-of-job line, and the
// end of the program with its reports. The name is a host name ("" is standard input).
struct text_report_outcome {
    int status = 0;       // the legacy program's exit status
    read_failure failure; // what stopped the reader, when a read did
    std::uint16_t nr = 0; // the number of the entry the listing stood at
};
// How the report is asked for: its mode, whether it waits for keys, and how it is laid out (CR LF
// and pages for a printer, as the legacy command line writes it; LF and one heading for a screen
// or a pipe).
struct report_choice {
    listing_mode mode = listing_mode::lookup;
    bool pause = false;
    bool lf_line_ends = false;
    bool pages = true;
};
text_report_outcome list_as_report(host_context& host, std::string_view name,
                                   const report_choice& choice);
