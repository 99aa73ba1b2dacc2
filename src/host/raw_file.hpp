#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/file_backend.hpp"
#include "host/host_context.hpp"

// A file opened for reading with a record size of one byte: positions, sizes and counts are bytes.
// Reads are served from a buffer; a move inside the buffer costs no system call. A failed
// operation leaves its code in the pending I/O result instead of reporting it.
//
// The buffer is large enough that a walk of a big library takes few system calls, and small
// enough to stay in the processor's second-level cache, where the bytes the system copied into
// it are read at once. Copying the file is cheaper on current systems than mapping it: mapping
// costs the system a page table entry for every page, even where the walk reads one line of it.
class raw_file {
  public:
    static constexpr std::size_t buffer_size = 256 * 1024;
    // What a buffer made to the measure of a short file holds beyond the file's size: room for a
    // file that grows a little while it is read.
    static constexpr std::size_t small_buffer_size = 4096;

    // The name the file was opened with, exactly as given.
    const std::string& name() const { return name_; }
    bool is_open() const { return backend_ != nullptr; }

    void open(host_context& host, std::string_view name);
    // The file is in the closed state afterwards even when the host refused to close it.
    void close(host_context& host);

    // Reads up to `count` bytes; fewer only at the end of the file or on a failure.
    std::size_t read(host_context& host, char* into, std::size_t count) {
        if (backend_ && end_ - next_ >= count) {
            std::memcpy(into, data_ + next_, count);
            next_ += count;
            return count;
        }
        return read_slow(host, into, count);
    }
    // Up to `most` bytes straight from the buffer, refilled once when empty; empty at the end.
    std::span<const unsigned char> read_span(host_context& host, std::size_t most);
    std::int64_t position(host_context& host) {
        if (backend_) return buffer_start_ + static_cast<std::int64_t>(next_);
        return position_slow(host);
    }
    std::int64_t size(host_context& host) {
        if (backend_ && size_known_) return known_size_;
        return size_slow(host);
    }
    void seek(host_context& host, std::int64_t where) {
        if (backend_ && where >= buffer_start_ &&
            where <= buffer_start_ + static_cast<std::int64_t>(end_)) {
            next_ = static_cast<std::size_t>(where - buffer_start_);
            return;
        }
        seek_slow(host, where);
    }
    // Moves forward by `count` bytes when that stays inside the buffer and nothing else has to be
    // checked (nothing pending, the size known); false leaves all to the caller.
    bool skip_in_buffer(const host_context& host, std::int64_t count) {
        if (host.pending.is_set() || !backend_ || known_size_ < 0 || count < 0 ||
            static_cast<std::uint64_t>(count) > end_ - next_)
            return false;
        next_ += static_cast<std::size_t>(count);
        return true;
    }
    // The next `count` bytes straight from the buffer when they are all there and nothing is
    // pending, so reading them could not fail; nullptr otherwise. Not consumed.
    const unsigned char* peek(const host_context& host, std::size_t count) const {
        if (host.pending.is_set() || !backend_ || end_ - next_ < count) return nullptr;
        return reinterpret_cast<const unsigned char*>(data_ + next_);
    }
    // The bytes the buffer holds from the position on, when nothing is pending; empty otherwise.
    std::span<const unsigned char> buffered(const host_context& host) const {
        if (host.pending.is_set() || !backend_) return {};
        return {reinterpret_cast<const unsigned char*>(data_ + next_), end_ - next_};
    }
    void consume(std::size_t count) { next_ += count; }
    // Moves a stream (whose size cannot be known) forward by reading; false when it ends first.
    bool skip_forward(host_context& host, std::int64_t count);
    // True when no byte is left to read. Finding that out may take a read, which can fail: its
    // code is left pending and the file counts as ended.
    bool at_end(host_context& host);
    file_stamp stamp(host_context& host);

  private:
    std::size_t read_slow(host_context& host, char* into, std::size_t count);
    std::int64_t position_slow(host_context& host);
    void seek_slow(host_context& host, std::int64_t where);
    std::int64_t size_slow(host_context& host);
    bool fill(host_context& host);
    bool usable(host_context& host);

    std::string name_;
    std::unique_ptr<file_backend> backend_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0; // the bytes buffer_ holds
    // Where the buffered bytes are while there are none: never null, so that a copy of none of
    // them is a copy from somewhere.
    static constexpr char no_bytes[1] = {};
    const char* data_ = no_bytes; // the buffered bytes: buffer_ once it is there
    std::size_t next_ = 0, end_ = 0;
    std::int64_t buffer_start_ = 0; // file position of data_[0]
    std::int64_t known_size_ = -1;  // -1: a stream, when size_known_
    bool size_known_ = false;       // the host was asked once, and answered
    bool at_eof_ = false;           // the backend delivered 0 bytes at buffer_start_ + end_
};
