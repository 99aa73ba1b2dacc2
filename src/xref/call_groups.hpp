#pragma once
#include <cstdint>
#include <vector>

// A call as the cross-reference groups it: the place of its name in name order, its caller and
// its uses.
struct ranked_call {
    std::uint32_t rank = 0;
    std::uint32_t caller = 0;
    std::uint32_t uses = 0;
};

// The calls in the order of their ranks (each below `ranks`), the calls of one rank in the order
// they were given: a radix sort, linear in the calls, in as few passes as digits of at most 11
// bits allow, so that each pass's places to write stay in the cache.
void sort_by_rank(std::vector<ranked_call>& calls, std::uint32_t ranks);
