#pragma once
#include "listing/listing_state.hpp"

// The module line of every mode but DETAIL: the number, kind, name, source date or compiler,
// object date and time, version, size. On the way it reads the parameter list (PARAMS mode),
// positions the file at the code area and reads the object date and time from it.
void write_module_line(listing_context& ctx, const module_entry& entry, std::uint16_t module_nr);
