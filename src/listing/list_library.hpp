#pragma once
#include <string_view>

#include "listing/listing_state.hpp"

// The whole catalog of one library or image file, opened by `name` as it stands: the heading, then
// every entry in one pass, in the given mode. Every failure ends the program inside it.
void list_library(listing_context& ctx, std::string_view name);
