#pragma once
#include <cstdint>

#include "host/raw_file.hpp"
#include "library/module_descriptor.hpp"
#include "library/reader.hpp"

enum class listing_mode : std::uint8_t {
    lookup = 0,
    all = 1,
    image = 2,
    params = 3,
    compiler = 4,
    detail = 5
};

// The state of the listing for one run: the counted lines (16 bits, wrapping), the running module
// number, the library file and whether it is open, the current parameter list.
struct listing_state {
    std::uint16_t line_count = 0;
    std::uint16_t module_nr = 0;
    raw_file library_file;
    bool library_open = false;
    param_table params;
};

struct listing_context {
    reader_context io;
    listing_state& state;
    listing_mode mode;
    bool pause_flag;
    console_output& out() { return io.host.out; }
    raw_file& file() { return state.library_file; }
};
