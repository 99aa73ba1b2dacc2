/*
 * Gathers text in one buffer for the sink and keeps two records of failure: the pending code,
 * which drops text until it is taken, and first_failure_, which stays for the run. With
 * writes_after_failure_ off, flush and write_direct go by the second.
 */
#include "host/console.hpp"

void console_output::blanks(std::size_t count) {
    static constexpr char spaces[] =
        "                                                                ";
    while (count > 0) {
        // sizeof counts the literal's closing zero, which must not be written.
        std::size_t piece = count < sizeof spaces - 1 ? count : sizeof spaces - 1;
        put(std::string_view(spaces, piece));
        count -= piece;
    }
}

void console_output::put_long(std::string_view text) {
    while (!text.empty() && !pending_.is_set()) {
        // With 65,000 bytes held, a text of 1,000 fills the last 536, the buffer is flushed, and
        // the other 464 start it afresh.
        if (used_ == capacity) flush();
        if (pending_.is_set()) return;
        std::size_t piece = capacity - used_ < text.size() ? capacity - used_ : text.size();
        std::memcpy(buffer_ + used_, text.data(), piece);
        used_ += piece;
        text.remove_prefix(piece);
    }
}

void console_output::flush() {
    if (used_ == 0) return;
    if (first_failure_ != 0 && !writes_after_failure_) {
        used_ = 0;
        return;
    }
    std::uint16_t failure = sink_.write_all(buffer_, used_);
    // Emptied whether or not the write succeeded, so failed bytes are not tried again.
    used_ = 0;
    if (failure != 0) {
        pending_.set(failure);
        if (first_failure_ == 0) first_failure_ = failure;
    }
}

void console_output::write_direct(std::string_view text) {
    if (used_ != 0) flush();
    if (first_failure_ != 0 && !writes_after_failure_) return;
    std::uint16_t failure = sink_.write_all(text.data(), text.size());
    // This write's failure is kept for first_failure() but not made pending.
    if (failure != 0 && first_failure_ == 0) first_failure_ = failure;
}

void console_output::put_through(std::string_view text) {
    if (text.size() <= room()) return put(text);
    if (pending_.is_set()) return;
    flush();
    if (pending_.is_set()) return;
    std::uint16_t failure = sink_.write_all(text.data(), text.size());
    if (failure != 0) {
        pending_.set(failure);
        if (first_failure_ == 0) first_failure_ = failure;
    }
}
