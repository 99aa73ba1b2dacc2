// The AVX2 copy of the code digest against the baseline build of the same hash, on random bytes of
// every length up to a few stripes past the long-input threshold and at every alignment.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "catalog/digest_avx2.hpp"
#include "host/cpu_features.hpp"

namespace {

TEST(code_digest, the_avx2_copy_gives_the_baseline_value) {
#if !defined(RIZIZAZI_AVX2_DIGEST)
    GTEST_SKIP() << "this build has no AVX2 copy";
#else
    if (!cpu_runs_avx2()) GTEST_SKIP() << "this CPU does not run AVX2";
    std::mt19937 random(20261224);
    std::vector<unsigned char> bytes(70'000 + 64);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 1'100; ++n)
        lengths.push_back(n);
    for (std::size_t n : {2'047, 2'048, 4'095, 4'096, 4'097, 65'536, 70'000})
        lengths.push_back(n);
    for (std::size_t length : lengths) {
        for (std::size_t offset : {std::size_t{0}, length % 64, std::size_t{63}}) {
            const unsigned char* at = bytes.data() + offset;
            XXH128_hash_t want = XXH3_128bits(at, length);
            digest_halves got = xxh3_128_avx2(at, length);
            ASSERT_EQ(got.low64, want.low64) << length << " bytes at " << offset;
            ASSERT_EQ(got.high64, want.high64) << length << " bytes at " << offset;
        }
    }
#endif
}

} // namespace
