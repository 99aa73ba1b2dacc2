#include "host/staged_output.hpp"

// The buffering of a new file, the same on every host; each host writes out and closes.
void new_file::write(std::string_view bytes) {
    if (failure_) return;
    // A piece as large as the buffer goes out as it is, behind what the buffer holds.
    if (bytes.size() >= 1 << 16) {
        flush();
        write_out(bytes);
        return;
    }
    buffer_.append(bytes);
    if (buffer_.size() >= 1 << 16) flush();
}

void new_file::flush() {
    write_out(buffer_);
    buffer_.clear();
}
