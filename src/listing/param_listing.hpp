#pragma once
#include "listing/listing_state.hpp"

// Reads `count` (param_code, param_size) pairs from the current position into `table`; more than
// 30 stop the program with exit code 2.
void read_param_table(listing_context& ctx, std::uint16_t count, param_table& table,
                      const char (&name)[12]);
// One line per parameter: number, kind, type class, size.
void print_param_table(listing_context& ctx, const param_table& table);
