#include "catalog/file_digest.hpp"

#include <cstring>
#include <span>

#define XXH_INLINE_ALL
#include <xxhash.h>

bool digest_whole_file(host_context& host, raw_file& file, unsigned char (&into)[16]) {
    XXH3_state_t state;
    XXH3_128bits_reset(&state);
    for (;;) {
        std::span<const unsigned char> piece = file.read_span(host, raw_file::window_size);
        if (piece.empty()) break;
        XXH3_128bits_update(&state, piece.data(), piece.size());
    }
    bool whole = !host.pending.is_set();
    host.pending.take();
    file.seek(host, 0);
    if (host.pending.is_set()) {
        host.pending.take();
        return false;
    }
    if (!whole) return false;
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&state));
    std::memcpy(into, canonical.digest, sizeof into);
    return true;
}
