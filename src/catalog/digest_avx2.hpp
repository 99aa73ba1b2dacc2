#pragma once
#include <cstddef>
#include <cstdint>

// XXH3-128 built a second time for AVX2, for the digest of a code area in one piece; the same
// value as the baseline build gives. Present where the build defines RIZIZAZI_AVX2_DIGEST, and
// called only where cpu_runs_avx2() says so.
struct digest_halves {
    std::uint64_t low64 = 0, high64 = 0;
};
digest_halves xxh3_128_avx2(const void* bytes, std::size_t length);
