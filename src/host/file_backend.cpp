/*
 * Skips ahead in a stream by calling read_some in pieces of at most 64 KiB, until enough bytes are
 * gone.
 */
#include "host/file_backend.hpp"

void file_backend::read_forward(std::int64_t count, std::uint16_t& error) {
    char scrap[64 * 1024];
    while (count > 0) {
        std::size_t piece = count < static_cast<std::int64_t>(sizeof scrap)
                                ? static_cast<std::size_t>(count)
                                : sizeof scrap;
        std::size_t got = read_some(scrap, piece, error);
        // A read of 0 bytes is the end and leaves error at 0.
        if (error != 0 || got == 0) return;
        count -= static_cast<std::int64_t>(got);
    }
}
