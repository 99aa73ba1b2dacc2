#pragma once
#include <cstdint>

// The DOS code for a host error number.
std::uint16_t dos_error_of(int host_error);
