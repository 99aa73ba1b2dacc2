// Every path of the code digest against the baseline build of the same hash, on random bytes of
// every length up to a few stripes past the long-input threshold and at every alignment; and the
// digest as text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "catalog/code_digest.hpp"
#include "catalog/field_texts.hpp"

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

// Digests in lower-case hex, two digits a byte in the bytes' order: every byte value, and each
// half on either side of the step from '9' to 'a'.
TEST(code_digest, its_text_is_every_byte_in_lower_case_hex) {
    for (unsigned first = 0; first < 256; first += 16) {
        unsigned char digest[16];
        std::string want;
        for (unsigned i = 0; i < 16; ++i) {
            digest[i] = static_cast<unsigned char>(first + i);
            want += "0123456789abcdef"[digest[i] >> 4];
            want += "0123456789abcdef"[digest[i] & 15];
        }
        EXPECT_EQ(std::string(digest_text(digest).view()), want);
    }
    const unsigned char edges[16] = {0x09, 0x0A, 0x90, 0xA0, 0x9A, 0xA9, 0xFF, 0x00,
                                     0x0F, 0xF0, 0x99, 0xAA, 0x19, 0x1A, 0x91, 0xA1};
    EXPECT_EQ(std::string(digest_text(edges).view()), "090a90a09aa9ff000ff099aa191a91a1");
}

} // namespace
