#pragma once
#include <array>
#include <cstdint>
#include <cstddef>

// Fault injection for tests: the host layer counts its operations by kind and fails the nth one of
// the chosen kind with the chosen code. With no plan armed every operation runs as the host gives it.
enum class host_op : std::uint8_t { open, read, position, size, seek, close, write, count };

struct fault_plan {
    std::array<std::uint32_t, static_cast<std::size_t>(host_op::count)> counts{};
    host_op kind = host_op::open;
    std::uint32_t nth = 0; // 0: nothing is failed
    std::uint16_t code = 0;
    bool counting = false; // counts are kept only while a test asks for them

    void arm(host_op op, std::uint32_t which, std::uint16_t failure) {
        kind = op;
        nth = which;
        code = failure;
        counting = true;
    }
    bool active() const { return counting; }

    // Counts one operation of a kind; returns the code it must fail with, or 0.
    std::uint16_t check(host_op op) {
        if (!counting) return 0;
        std::uint32_t seen = ++counts[static_cast<std::size_t>(op)];
        return op == kind && seen == nth ? code : 0;
    }
    std::uint32_t count_of(host_op op) const { return counts[static_cast<std::size_t>(op)]; }
};
