#include "catalog/code_digest.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "host/cpu_features.hpp"

bool digest_path_runs(digest_path path) {
    return path != digest_path::avx2 || (avx2_copies_built && cpu_runs_avx2());
}

digest_path fastest_digest_path() {
    return digest_path_runs(digest_path::avx2) ? digest_path::avx2 : digest_path::baseline;
}

digest_halves baseline_digest(const void* bytes, std::size_t length) {
    XXH128_hash_t hash = XXH3_128bits(bytes, length);
    return {hash.low64, hash.high64};
}

#if !defined(RIZIZAZI_AVX2_COPIES)
digest_halves xxh3_128_avx2(const void* bytes, std::size_t length) {
    return baseline_digest(bytes, length);
}
#endif
