/*
 * Computes XXH3-128 digests either in one call or piece by piece, on a baseline or an AVX2 build
 * of the hash. A caller picks a path once, and a stream keeps it for its lifetime, sending updates
 * and the final digest to that build. Both builds work on the same raw state bytes, which a reset
 * must fill before the first update.
 */
#include "catalog/code_digest.hpp"

#include <new>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "host/cpu_features.hpp"

// Placement new puts the library's state into a plain byte array, so a larger state would overrun
// it. Alignment may be stricter than needed, hence the looser test below.
static_assert(sizeof(XXH3_state_t) == digest_stream::state_size);
static_assert(alignof(XXH3_state_t) <= digest_stream::state_align);

bool digest_path_runs(digest_path path) {
    // Baseline short-circuits to true without asking the CPU, and so does a missing AVX2 copy, to
    // false.
    return path != digest_path::avx2 || (avx2_copies_built && cpu_runs_avx2());
}

digest_path fastest_digest_path() {
    return digest_path_runs(digest_path::avx2) ? digest_path::avx2 : digest_path::baseline;
}

digest_halves baseline_digest(const void* bytes, std::size_t length) {
    XXH128_hash_t hash = XXH3_128bits(bytes, length);
    return {hash.low64, hash.high64};
}

// The state lives in digest_stream's storage: made there by each reset, read there by the rest.
void baseline_stream_reset(void* state) {
    XXH3_128bits_reset(::new (state) XXH3_state_t);
}

void baseline_stream_update(void* state, const void* bytes, std::size_t length) {
    // The pointer comes from the byte array, not from the new expression, so launder is needed to
    // reach the object living there.
    XXH3_128bits_update(std::launder(static_cast<XXH3_state_t*>(state)), bytes, length);
}

digest_halves baseline_stream_digest(const void* state) {
    XXH128_hash_t hash = XXH3_128bits_digest(std::launder(static_cast<const XXH3_state_t*>(state)));
    return {hash.low64, hash.high64};
}

// A reset only fills in the state, the same in every build: the baseline's serves both paths.
void digest_stream::reset() {
    baseline_stream_reset(state_);
}

void digest_stream::update(const void* bytes, std::size_t length) {
    // Nothing checks the path here: choosing avx2 on a CPU without it would run illegal
    // instructions.
    if (path_ == digest_path::avx2)
        xxh3_stream_update_avx2(state_, bytes, length);
    else
        baseline_stream_update(state_, bytes, length);
}

digest_halves digest_stream::digest() const {
    return path_ == digest_path::avx2 ? xxh3_stream_digest_avx2(state_)
                                      : baseline_stream_digest(state_);
}

#if !defined(RIZIZAZI_AVX2_COPIES)
// These forwards let the avx2 branches link in builds without the copies.
digest_halves xxh3_128_avx2(const void* bytes, std::size_t length) {
    return baseline_digest(bytes, length);
}
void xxh3_stream_update_avx2(void* state, const void* bytes, std::size_t length) {
    baseline_stream_update(state, bytes, length);
}
digest_halves xxh3_stream_digest_avx2(const void* state) {
    return baseline_stream_digest(state);
}
#endif
