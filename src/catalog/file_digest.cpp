/*
 * Hashes a file piece by piece; an empty piece ends the loop, and the pending code then tells a
 * failed read from the end of the file.
 */
#include "catalog/file_digest.hpp"

#include <cstring>
#include <span>

#include "catalog/code_digest.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

bool digest_whole_file(host_context& host, raw_file& file, unsigned char (&into)[16]) {
    digest_stream stream(fastest_digest_path());
    for (;;) {
        std::span<const unsigned char> piece = file.read_rest(host);
        if (piece.empty()) break;
        stream.update(piece.data(), piece.size());
    }
    bool whole = !host.pending.is_set();
    // Taken before the seek, so that a code found afterwards is the seek's own.
    host.pending.take();
    file.seek(host, 0);
    if (host.pending.is_set()) {
        host.pending.take();
        return false;
    }
    // Checked after the rewind, so a failed read also leaves the file at its start.
    if (!whole) return false;
    digest_halves halves = stream.digest();
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH128_hash_t{halves.low64, halves.high64});
    std::memcpy(into, canonical.digest, sizeof into);
    return true;
}
