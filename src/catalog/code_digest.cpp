#include "catalog/code_digest.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "host/cpu_features.hpp"

bool digest_path_runs(digest_path path) {
    switch (path) {
    case digest_path::baseline:
        return true;
    case digest_path::avx2:
#if defined(RIZIZAZI_AVX2_DIGEST)
        return cpu_runs_avx2();
#else
        return false;
#endif
    }
    return false;
}

digest_path fastest_digest_path() {
    return digest_path_runs(digest_path::avx2) ? digest_path::avx2 : digest_path::baseline;
}

digest_halves baseline_digest(const void* bytes, std::size_t length) {
    XXH128_hash_t hash = XXH3_128bits(bytes, length);
    return {hash.low64, hash.high64};
}

#if !defined(RIZIZAZI_AVX2_DIGEST)
digest_halves xxh3_128_avx2(const void* bytes, std::size_t length) {
    return baseline_digest(bytes, length);
}
#endif
