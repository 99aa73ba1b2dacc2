/*
 * Drops page breaks and turns CR LF into LF as bytes pass to the next sink. Its state lives in
 * members, so a sequence split between two writes is treated as if it came whole. write_all
 * removes the page breaks and gives the other bytes to emit, which settles the line ends; finish
 * must follow the last write.
 */
#include "driver/cli/report_filter.hpp"

void report_filter::emit(char c) {
    if (how_.lf) {
        if (held_cr_) {
            held_cr_ = false;
            if (c == '\n') {
                out_ += '\n';
                line_start_ = true;
                return;
            }
            // The held CR ended no line, so it goes out as it is: "\r\r\n" becomes "\r\n".
            out_ += '\r';
        }
        if (c == '\r') {
            held_cr_ = true;
            return;
        }
    }
    out_ += c;
    line_start_ = c == '\n';
}

std::uint16_t report_filter::write_all(const char* bytes, std::size_t count) {
    if (!how_.lf && !how_.no_pages) return next_.write_all(bytes, count);
    out_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        if (drop_lines_ > 0) {
            if (c == '\n') {
                --drop_lines_;
                line_start_ = true;
            }
            continue;
        }
        if (how_.no_pages && held_.empty() && line_start_ && !held_cr_ && c == '\f') {
            held_ = c;
            continue;
        }
        if (!held_.empty()) {
            held_ += c;
            if (held_ == "\f\r") continue;
            if (held_ == "\f\r\n" || held_ == "\f\n") {
                held_.clear();
                // With heading_lines at 2, everything up to and including the second LF from here
                // is dropped.
                drop_lines_ = how_.heading_lines;
                line_start_ = true;
                continue;
            }
            // No page break after all: the held bytes go through emit, so a CR among them is still
            // judged for a line end.
            std::string pending;
            pending.swap(held_);
            for (char p : pending)
                emit(p);
            continue;
        }
        emit(c);
    }
    return out_.empty() ? 0 : next_.write_all(out_.data(), out_.size());
}

std::uint16_t report_filter::finish() {
    out_.clear();
    for (char p : held_)
        out_ += p;
    held_.clear();
    if (held_cr_) out_ += '\r';
    held_cr_ = false;
    return out_.empty() ? 0 : next_.write_all(out_.data(), out_.size());
}
