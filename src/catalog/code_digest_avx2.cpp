// This file alone is compiled for AVX2. It holds nothing but XXH3, whose functions are all local
// to it, so no code built for AVX2 is shared with, or chosen by the linker for, the rest; it is
// called only where the CPU runs AVX2 (digest_path_runs).
#include "catalog/code_digest.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

digest_halves xxh3_128_avx2(const void* bytes, std::size_t length) {
    XXH128_hash_t hash = XXH3_128bits(bytes, length);
    return {hash.low64, hash.high64};
}

// The state was made by baseline_stream_reset (its layout is XXH3's, the same in every build);
// __builtin_launder, unlike std::launder, instantiates nothing that the linker could share.
void xxh3_stream_update_avx2(void* state, const void* bytes, std::size_t length) {
    XXH3_128bits_update(__builtin_launder(static_cast<XXH3_state_t*>(state)), bytes, length);
}

digest_halves xxh3_stream_digest_avx2(const void* state) {
    XXH128_hash_t hash =
        XXH3_128bits_digest(__builtin_launder(static_cast<const XXH3_state_t*>(state)));
    return {hash.low64, hash.high64};
}
