#pragma once
#include <cstdint>

// The pending I/O result: a failed file or output operation leaves its code here, a successful one
// leaves it alone, and taking it hands the code over and resets it to 0. While a code is pending,
// text written to standard output is dropped; file operations are still carried out.
struct pending_io_result {
    std::uint16_t code = 0;

    void set(std::uint16_t failure) { code = failure; }
    bool is_set() const { return code != 0; }
    std::uint16_t take() {
        std::uint16_t taken = code;
        code = 0;
        return taken;
    }
};
