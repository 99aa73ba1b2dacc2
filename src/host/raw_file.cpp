#include "host/raw_file.hpp"

#include <algorithm>
#include <cstring>

#include "host/dos_codes.hpp"

void raw_file::open(host_context& host, std::string_view name) {
    name_.assign(name);
    backend_.reset();
    std::uint16_t error = 0;
    std::unique_ptr<file_backend> opened = host.files.open(name_, error);
    if (error != 0) {
        if (opened) opened->close();
        host.pending.set(error);
        return;
    }
    backend_ = std::move(opened);
    // A buffer made to the measure of the file read before does not fit this one.
    if (capacity_ != buffer_size) buffer_.reset();
    data_ = no_bytes;
    next_ = end_ = 0;
    buffer_start_ = 0;
    known_size_ = -1;
    size_known_ = false;
    at_eof_ = false;
    way_ = read_way::undecided;
    furthest_ = 0;
    cut_seen_ = false;
    noted_ = {};
}

void raw_file::close(host_context& host) {
    if (!usable(host)) return;
    // A file cut while mapped may have shown zeros to the last step: that is found here at the
    // latest, so a listing of it never ends as if it were whole.
    if (way_ == read_way::map) still_whole(host);
    release_window();
    std::uint16_t error = backend_->close();
    backend_.reset();
    data_ = no_bytes;
    next_ = end_ = 0;
    if (error != 0) host.pending.set(error);
}

void raw_file::choose_mapping(host_context& host) {
    way_ = read_way::copy;
    // A stream's size is -1, and a failure to ask leaves its code pending for the read.
    if (size(host) < map_from || host.pending.is_set()) return;
    if (backend_->map_granularity() != 0) way_ = read_way::map;
}

void raw_file::release_window() {
    if (!window_) return;
    data_ = no_bytes;
    backend_->unmap(window_, window_length_);
    window_ = nullptr;
    window_length_ = 0;
}

bool raw_file::still_whole(host_context& host) {
    note_position();
    std::uint16_t error = 0;
    std::int64_t now = backend_->size(error);
    if (error != 0) {
        host.pending.set(error);
        return false;
    }
    if (now < furthest_) {
        // Bytes behind the new end read as zeros: what was listed from them is not the file's.
        cut_seen_ = true;
        cut_to_ = now;
        host.pending.set(dos_code::read_fault);
        return false;
    }
    known_size_ = now;
    size_known_ = true;
    return true;
}

// Maps the window that holds the position; false at the end of the file and on a failure. A file
// that cannot be mapped after all is read from there on.
bool raw_file::fill_window(host_context& host) {
    release_window();
    if (!still_whole(host)) return false;
    std::int64_t start = buffer_start_;
    if (start >= known_size_) {
        at_eof_ = true;
        return false;
    }
    std::int64_t from = start - start % static_cast<std::int64_t>(window_size);
    auto length = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(window_size), known_size_ - from));
    const unsigned char* window = backend_->map(from, length);
    if (!window) {
        way_ = read_way::copy;
        std::uint16_t error = 0;
        backend_->seek(start, start, error);
        if (error != 0) {
            host.pending.set(error);
            return false;
        }
        return fill(host);
    }
    window_ = window;
    window_length_ = length;
    data_ = reinterpret_cast<const char*>(window) + (start - from);
    end_ = length - static_cast<std::size_t>(start - from);
    return true;
}

bool raw_file::usable(host_context& host) {
    if (backend_) return true;
    host.pending.set(dos_code::file_not_open);
    return false;
}

bool raw_file::fill(host_context& host) {
    if (way_ == read_way::undecided) choose_mapping(host);
    note_position();
    let_go();
    buffer_start_ += static_cast<std::int64_t>(end_);
    next_ = end_ = prefetched_ = 0;
    if (at_eof_) return false;
    if (way_ == read_way::map) return fill_window(host);
    if (!buffer_) {
        // A file shorter than the buffer gets one of its own size and some room more, so that
        // one read finds its end: a small library costs no large allocation. The size is asked
        // once (a stream has none); a failure to give it is left pending, as for any read.
        std::int64_t file_size = size(host);
        if (host.pending.is_set()) return false;
        capacity_ = buffer_size;
        if (file_size >= 0 &&
            file_size < static_cast<std::int64_t>(buffer_size - small_buffer_size))
            capacity_ = static_cast<std::size_t>(file_size) + small_buffer_size;
        buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    }
    data_ = buffer_.get();
    std::uint16_t error = 0;
    std::size_t got = backend_->read_some(buffer_.get(), capacity_, error);
    if (error != 0) {
        host.pending.set(error);
        return false;
    }
    if (got == 0) at_eof_ = true;
    end_ = got;
    return got > 0;
}

std::size_t raw_file::read_slow(host_context& host, char* into, std::size_t count) {
    if (!usable(host)) return 0;
    std::size_t done = 0;
    while (done < count) {
        if (next_ == end_ && !fill(host)) break;
        std::size_t piece = end_ - next_ < count - done ? end_ - next_ : count - done;
        std::memcpy(into + done, data_ + next_, piece);
        next_ += piece;
        done += piece;
    }
    return done;
}

std::span<const unsigned char> raw_file::read_span(host_context& host, std::size_t most) {
    if (!usable(host)) return {};
    if (next_ == end_ && !fill(host)) return {};
    std::size_t piece = end_ - next_ < most ? end_ - next_ : most;
    // From a mapped window, a piece at a time, the next one asked for while this one is read.
    if (window_ && piece > prefetch_distance) piece = prefetch_distance;
    auto* start = reinterpret_cast<const unsigned char*>(data_ + next_);
    next_ += piece;
    prefetch_ahead();
    return {start, piece};
}

std::span<const unsigned char> raw_file::read_rest(host_context& host) {
    if (!usable(host)) return {};
    if (next_ == end_ && !fill(host)) return {};
    auto* start = reinterpret_cast<const unsigned char*>(data_ + next_);
    std::size_t piece = end_ - next_;
    next_ = end_;
    return {start, piece};
}

std::int64_t raw_file::position_slow(host_context& host) {
    if (!usable(host)) return 0;
    return buffer_start_ + static_cast<std::int64_t>(next_);
}

std::int64_t raw_file::size_slow(host_context& host) {
    if (!usable(host)) return 0;
    if (!size_known_) {
        std::uint16_t error = 0;
        std::int64_t answer = backend_->size(error);
        if (error != 0) {
            host.pending.set(error);
            return -1;
        }
        known_size_ = answer;
        size_known_ = true;
    }
    return known_size_;
}

void raw_file::seek_slow(host_context& host, std::int64_t where) {
    if (!usable(host)) return;
    if (where >= buffer_start_ && where <= buffer_start_ + static_cast<std::int64_t>(end_)) {
        next_ = static_cast<std::size_t>(where - buffer_start_);
        return;
    }
    note_position();
    let_go();
    if (way_ != read_way::map) {
        std::uint16_t error = 0;
        backend_->seek(where, buffer_start_ + static_cast<std::int64_t>(end_), error);
        if (error != 0) {
            host.pending.set(error);
            return;
        }
    }
    buffer_start_ = where;
    next_ = end_ = prefetched_ = 0;
    at_eof_ = false;
}

bool raw_file::skip_forward(host_context& host, std::int64_t count) {
    if (!usable(host)) return true;
    while (count > 0) {
        if (next_ == end_ && !fill(host)) return host.pending.is_set();
        std::size_t left = end_ - next_;
        std::size_t piece =
            static_cast<std::int64_t>(left) < count ? left : static_cast<std::size_t>(count);
        next_ += piece;
        count -= static_cast<std::int64_t>(piece);
    }
    return true;
}

bool raw_file::at_end(host_context& host) {
    if (!backend_) return true;
    if (next_ < end_) return false;
    return !fill(host);
}

file_stamp raw_file::stamp(host_context& host) {
    if (!backend_) return {};
    std::uint16_t error = 0;
    file_stamp answer = backend_->stamp(error);
    if (error != 0) host.pending.set(error);
    return answer;
}

void raw_file::note_version() {
    noted_ = {};
    if (!backend_) return;
    std::uint16_t error = 0;
    file_version now = backend_->version(error);
    if (error == 0) noted_ = now;
}

bool raw_file::changed_while_read() {
    if (cut_seen_) return true;
    if (!backend_ || noted_.size < 0) return false;
    std::uint16_t error = 0;
    file_version now = backend_->version(error);
    if (error != 0 || now.size < 0 || now == noted_) return false;
    // Bytes read behind the new end were the guard's zeros, not the file's.
    if (now.size < read_up_to()) {
        cut_seen_ = true;
        cut_to_ = now.size;
    }
    return true;
}
