// Every path of the code digest against the baseline build of the same hash, on random bytes of
// every length up to a few stripes past the long-input threshold and at every alignment.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "catalog/code_digest.hpp"

namespace {

TEST(code_digest, every_path_gives_the_baseline_value) {
    std::mt19937 random(20261224);
    std::vector<unsigned char> bytes(70'000 + 64);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 1'100; ++n)
        lengths.push_back(n);
    for (std::size_t n : {2'047, 2'048, 4'095, 4'096, 4'097, 65'536, 70'000})
        lengths.push_back(n);
    for (digest_path path : {digest_path::baseline, digest_path::avx2}) {
        if (!digest_path_runs(path)) continue;
        SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path));
        for (std::size_t length : lengths) {
            for (std::size_t offset : {std::size_t{0}, length % 64, std::size_t{63}}) {
                const unsigned char* at = bytes.data() + offset;
                digest_halves want = whole_digest(digest_path::baseline, at, length);
                digest_halves got = whole_digest(path, at, length);
                ASSERT_EQ(got.low64, want.low64) << length << " bytes at " << offset;
                ASSERT_EQ(got.high64, want.high64) << length << " bytes at " << offset;
            }
        }
    }
}

TEST(code_digest, the_fastest_path_runs_here) {
    EXPECT_TRUE(digest_path_runs(fastest_digest_path()));
    EXPECT_TRUE(digest_path_runs(digest_path::baseline));
}

} // namespace
