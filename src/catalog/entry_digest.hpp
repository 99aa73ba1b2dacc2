#pragma once
#include <cstdint>
#include <span>

#include "catalog/code_digest.hpp"
#include "host/raw_file.hpp"
#include "library/library_cursor.hpp"

// The XXH3-128 of each entry's bytes, from its start to where the walk ends it, taken as the walk
// passes them: what the file's buffer lets go of behind the walk is fed to a streaming state, and
// at the entry's end the rest is taken from the buffer (an entry that lies in it whole, the common
// case, in one call). Where the bytes did not all pass through the buffer in order (the walk
// moved past some of them, or back before where it had been fed), the entry is read once more.
// Watches the cursor's file while it lives.
class entry_digest_tap final : private leaving_bytes_sink {
  public:
    entry_digest_tap(library_cursor& cursor, digest_path path);
    ~entry_digest_tap();
    entry_digest_tap(const entry_digest_tap&) = delete;
    entry_digest_tap& operator=(const entry_digest_tap&) = delete;

    // An entry begins at `start`, the position.
    void begin(std::int64_t start);
    // The entry that began ends at the position, which the walk reached without a failure: its
    // digest, canonical (big-endian), into `into`. False when a failure of the read once more
    // left none; the position is then where the failure left it, else where it was.
    bool finish(unsigned char (&into)[16]);

  private:
    void leaving(std::int64_t start, std::span<const unsigned char> bytes) override;
    bool read_again(std::int64_t end, unsigned char (&into)[16]);

    library_cursor& cursor_;
    digest_path path_;
    digest_stream stream_;
    std::int64_t start_ = 0, fed_to_ = 0;
    bool active_ = false, streaming_ = false, lost_ = false;
};
