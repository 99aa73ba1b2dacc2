#pragma once
#include <cstddef>
#include <cstdint>

// XXH3-128 of a code area that lies in one piece, the catalog's code_digest before it is put in
// canonical order. The hash is built as it stands (SSE2 on x86-64) and, on x86-64, a second time
// for AVX2, chosen at run time; both give the same value.
struct digest_halves {
    std::uint64_t low64 = 0, high64 = 0;
};

enum class digest_path : std::uint8_t { baseline, avx2 };

// Whether `path` runs here: baseline always, avx2 where the build made its copy and the CPU has
// AVX2. Each call asks the CPU: a walk asks once.
bool digest_path_runs(digest_path path);
digest_path fastest_digest_path();

// The hash through each path: the baseline build, and the build for AVX2 (code_digest_avx2.cpp,
// where the build has it; elsewhere the baseline stands in, as the path never runs there).
digest_halves baseline_digest(const void* bytes, std::size_t length);
digest_halves xxh3_128_avx2(const void* bytes, std::size_t length);

// XXH3-128 fed piece by piece through `path`, which must run here: the same value as the whole
// hash of the pieces laid end to end. The state is XXH3's own, kept in place (see
// code_digest.cpp); each operation runs in the build of its path.
class digest_stream {
  public:
    explicit digest_stream(digest_path path) : path_(path) { reset(); }
    void reset();
    void update(const void* bytes, std::size_t length);
    digest_halves digest() const;

    // The size and alignment of XXH3's state.
    static constexpr std::size_t state_size = 576, state_align = 64;

  private:
    digest_path path_;
    alignas(state_align) unsigned char state_[state_size];
};

// The streaming operations on a state kept in `state` (digest_stream's): a reset, the same for
// both paths, and an update and a digest through each.
void baseline_stream_reset(void* state);
void baseline_stream_update(void* state, const void* bytes, std::size_t length);
digest_halves baseline_stream_digest(const void* state);
void xxh3_stream_update_avx2(void* state, const void* bytes, std::size_t length);
digest_halves xxh3_stream_digest_avx2(const void* state);

// The hash of the `length` bytes at `bytes` through `path`, which must run here.
inline digest_halves whole_digest(digest_path path, const void* bytes, std::size_t length) {
    return path == digest_path::avx2 ? xxh3_128_avx2(bytes, length)
                                     : baseline_digest(bytes, length);
}
