#pragma once
#include "listing/listing_state.hpp"

// One line per parameter: number, kind, type class, size.
void print_param_table(listing_context& ctx, const param_table& table);
