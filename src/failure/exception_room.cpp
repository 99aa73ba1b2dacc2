#include "failure/exception_room.hpp"

#include <cstddef>
#include <cstdlib>

namespace {
// The reserve is 64 objects of 1 KiB and 64 records of about 112 bytes on the 64-bit hosts the
// program is built for; the test block is larger, and small enough to come from the heap itself
// rather than from a mapping of its own, as the reserve did.
constexpr std::size_t reserve_bound = 96 * 1024;
} // namespace

bool room_for_exceptions() {
    void* probe = std::malloc(reserve_bound);
    if (!probe) return false;
    // The block is kept from being left out: a compiler may drop an allocation nothing uses.
    asm volatile("" : : "r"(probe) : "memory");
    std::free(probe);
    return true;
}
