#pragma once
#include <cstdint>

#include "failure/fault_place.hpp"

// Why reading a library file could not go on. The reader hands this back instead of acting on it:
// the listing turns it into the report and stop of the legacy program, the catalog records it in
// the file's entry and goes on with the next file.
enum class failure_kind : std::uint8_t {
    none,
    io,              // the host refused an operation: `code` is its DOS code
    past_end,        // the file ended inside a field: run-time error `code` (100) at `place`
    skip_outside,    // a skip would have left the file: exit code `code` (100), no message
    damaged,         // an entry whose lengths cannot be right: exit code `code` (100)
    too_many_params, // a parameter list of more than 30 pairs: exit code `code` (2)
};

struct read_failure {
    failure_kind kind = failure_kind::none;
    std::uint16_t code = 0;
    // The byte position where it happened: where the file ran out, where a failed operation
    // stood, or the start of the damaged entry.
    std::int64_t position = 0;
    fault_place place = fault_place::descriptor;

    explicit operator bool() const { return kind != failure_kind::none; }
};

// The codes the reader's own failures end the legacy program with.
inline constexpr std::uint16_t read_past_end_code = 100;
inline constexpr std::uint16_t skip_outside_code = 100;
inline constexpr std::uint16_t damaged_entry_code = 100;
inline constexpr std::uint16_t too_many_params_code = 2;
