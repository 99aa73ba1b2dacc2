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
text_report_outcome list_as_report(host_context& host, std::string_view name, listing_mode mode,
                                   bool pause);
