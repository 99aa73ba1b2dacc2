/*
 * Selects what a run lists; listing_context starts out with lookup.
 */
#pragma once
#include <cstdint>

enum class listing_mode : std::uint8_t {
    lookup = 0,
    all = 1,
    image = 2,
    params = 3,
    compiler = 4,
    detail = 5
};
