/*
 * Holds output in memory until a write would pass the limit, then sends that write and all later
 * ones to a temporary file; put_into writes memory first, then the file, which keeps the order of
 * arrival.
 */
#include "driver/cli/held_output.hpp"

std::uint16_t held_output::write_all(const char* bytes, std::size_t count) {
    // Once the file exists, even a write that would fit in memory must go behind it.
    if (!file_ && memory_.size() + count <= limit_) {
        memory_.append(bytes, count);
        return 0;
    }
    if (!file_) {
        std::uint16_t error = 0;
        file_ = make_spill_file(error);
        if (!file_) return error != 0 ? error : std::uint16_t{5};
    }
    return file_->write_all(bytes, count);
}

std::uint16_t held_output::put_into(console_output& out) {
    out.put_through(memory_);
    memory_.clear();
    if (!file_) return 0;
    if (std::uint16_t error = file_->rewind(); error != 0) return error;
    std::string piece(256 * 1024, '\0');
    for (;;) {
        std::uint16_t error = 0;
        std::size_t got = file_->read_some(piece.data(), piece.size(), error);
        if (error != 0) return error;
        if (got == 0) break;
        out.put_through(std::string_view(piece.data(), got));
    }
    file_.reset();
    return 0;
}
