/*
 * Hands a module's code bytes to a sink piece by piece, checking first, where the file size is
 * known, that they all fit.
 */
#include "library/code_bytes.hpp"

void read_code_bytes(library_cursor& cursor, const module_descriptor& d, code_piece_sink& sink) {
    std::int64_t left = code_length_of(d) - 4;
    if (cursor.failed() || left <= 0) return;
    host_context& host = cursor.host();
    raw_file& file = cursor.file();
    std::int64_t position = cursor.position();
    std::int64_t size = host.pending.is_set() ? -1 : file.size(host);
    // With 60 bytes left at position 100 of 150, 60 > 50: the sink gets nothing.
    if (host.pending.is_set() || (size >= 0 && left > size - position)) {
        // The skip finds out what is wrong, exactly as it does in the walk without the bytes.
        host.pending.take();
        skip_code(cursor, d);
        return;
    }
    while (left > 0) {
        constexpr std::int64_t most = 0x10000;
        std::span<const unsigned char> piece =
            cursor.pass_over(static_cast<std::size_t>(left < most ? left : most));
        // The sink may already have taken earlier pieces when a stream ends here.
        if (cursor.failed()) return;
        sink.take(piece);
        // A piece may be shorter than asked; an empty one has failed above, so `left` always
        // shrinks.
        left -= static_cast<std::int64_t>(piece.size());
    }
}
