#pragma once
#include "listing/listing_state.hpp"

// Walks the externals section behind the code area: the ALL lines, the warnings on implausible
// counts and the pause of /t. Leaves the file at the next module entry.
void walk_externals(listing_context& ctx, const module_descriptor& d);
