/*
 * Sorts calls by rank with a counting pass per digit, lowest digit first, moving them between two
 * buffers. Each pass keeps the order of equal digits, which later passes rely on.
 */
#include "xref/call_groups.hpp"

#include <bit>

void sort_by_rank(std::vector<ranked_call>& calls, std::uint32_t ranks) {
    if (ranks <= 1 || calls.size() <= 1) return;
    constexpr int widest = 11;
    int bits = std::bit_width(ranks - 1);
    int passes = (bits + widest - 1) / widest;
    // Spreads the bits evenly: 5000 ranks need 13 bits, so two passes of 7 rather than 11 and 2.
    int width = (bits + passes - 1) / passes;
    std::uint32_t digits = 1u << width, mask = digits - 1;

    // Every pass's counts in one read of the calls, then each pass's first places.
    std::vector<std::uint32_t> places(static_cast<std::size_t>(passes) * digits, 0);
    for (const ranked_call& call : calls)
        for (int p = 0; p < passes; ++p)
            ++places[p * digits + ((call.rank >> (p * width)) & mask)];
    // Turns counts into starting places: 3, 0, 2 become 0, 3, 3.
    for (int p = 0; p < passes; ++p) {
        std::uint32_t sum = 0;
        for (std::uint32_t d = 0; d < digits; ++d) {
            std::uint32_t count = places[p * digits + d];
            places[p * digits + d] = sum;
            sum += count;
        }
    }

    std::vector<ranked_call> other(calls.size());
    for (int p = 0; p < passes; ++p) {
        std::uint32_t* next = places.data() + static_cast<std::size_t>(p) * digits;
        for (const ranked_call& call : calls)
            other[next[(call.rank >> (p * width)) & mask]++] = call;
        // The newest order is in `calls` after every pass, whether their number is odd or even.
        calls.swap(other);
    }
}
