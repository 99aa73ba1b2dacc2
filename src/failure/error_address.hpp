#pragma once
#include <cstdint>

// The code address of a run-time fault: a segment and an offset part. Both 0: no fault.
struct error_address {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    bool none() const { return segment == 0 && offset == 0; }
    bool operator==(const error_address&) const = default;
};
