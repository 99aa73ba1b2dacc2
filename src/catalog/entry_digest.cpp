/*
 * Computes one digest per entry while a walk reads the file, without a second read where it can.
 * begin marks the start, leaving receives the bytes the file's buffer drops and feeds the new part
 * to stream_, and finish adds what the buffer still holds. fed_to_ is the file offset up to which
 * the stream has the entry; after a gap, or once it has passed the entry's end, read_again starts
 * over from start_.
 */
#include "catalog/entry_digest.hpp"

#include <algorithm>
#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {
void put_canonical(digest_halves halves, unsigned char (&into)[16]) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH128_hash_t{halves.low64, halves.high64});
    static_assert(sizeof canonical.digest == sizeof into);
    std::memcpy(into, canonical.digest, sizeof into);
}
} // namespace

entry_digest_tap::entry_digest_tap(library_cursor& cursor, digest_path path)
    : cursor_(cursor), path_(path), stream_(path) {
    cursor_.file().watch_leaving(this);
}

entry_digest_tap::~entry_digest_tap() {
    cursor_.file().watch_leaving(nullptr);
}

void entry_digest_tap::begin(std::int64_t start) {
    start_ = fed_to_ = start;
    active_ = true;
    streaming_ = lost_ = false;
}

void entry_digest_tap::leaving(std::int64_t start, std::span<const unsigned char> bytes) {
    if (!active_ || lost_) return;
    std::int64_t end = start + static_cast<std::int64_t>(bytes.size());
    if (end <= fed_to_) return; // bytes the walk came back to: fed already
    if (start > fed_to_) {
        lost_ = true; // the walk moved past bytes that no buffer held
        return;
    }
    if (!streaming_) {
        stream_.reset();
        streaming_ = true;
    }
    // Skips the part already fed: with fed_to_ at 100 and 50 bytes leaving from 80, from is 20,
    // the last 30 bytes are fed and fed_to_ becomes 130.
    auto from = static_cast<std::size_t>(fed_to_ - start);
    stream_.update(bytes.data() + from, bytes.size() - from);
    fed_to_ = end;
}

bool entry_digest_tap::finish(unsigned char (&into)[16]) {
    // Cleared before the rest, so that leaving ignores bytes the buffer drops during read_again
    // and they do not mix into stream_.
    active_ = false;
    std::int64_t end = cursor_.position();
    if (cursor_.failed() || end < start_) return false;
    // Bytes fed beyond end cannot be taken out of the stream again, so that case needs a fresh
    // read, as a gap does.
    const unsigned char* rest = lost_ || fed_to_ > end ? nullptr : cursor_.file().behind(fed_to_);
    if (!rest) return read_again(end, into);
    auto length = static_cast<std::size_t>(end - fed_to_);
    // Nothing was fed, so fed_to_ is still start_ and rest covers the whole entry.
    if (!streaming_) {
        put_canonical(whole_digest(path_, rest, length), into);
        return true;
    }
    stream_.update(rest, length);
    put_canonical(stream_.digest(), into);
    return true;
}

// The entry's bytes from its start up to `end`, where the walk stands, read again: in one piece
// where they are all in the buffer, else piece by piece. The walk ends where it stood.
bool entry_digest_tap::read_again(std::int64_t end, unsigned char (&into)[16]) {
    std::int64_t length = end - start_;
    cursor_.set_position(start_);
    if (const unsigned char* whole = cursor_.look_ahead(static_cast<std::size_t>(length))) {
        put_canonical(whole_digest(path_, whole, static_cast<std::size_t>(length)), into);
        cursor_.skip(length);
        return !cursor_.failed();
    }
    stream_.reset();
    // Asks for at most 1 MiB at a time and lowers left by what actually came back, so a shorter
    // piece only means another round.
    for (std::int64_t left = length; left > 0 && !cursor_.failed();) {
        std::span<const unsigned char> piece =
            cursor_.chunk(static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 20)),
                          fault_place::descriptor);
        stream_.update(piece.data(), piece.size());
        left -= static_cast<std::int64_t>(piece.size());
    }
    if (cursor_.failed()) return false;
    put_canonical(stream_.digest(), into);
    return true;
}
