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
// it are read at once.
//
// A regular file of at least map_from bytes whose host can map it is read in place instead: the
// buffer is then a window of the mapping, and the bytes are never copied. A window is
// window_size bytes from a multiple of window_size, the size and alignment of the system's
// large pages, so that where the page cache holds the file in such pages a window is mapped
// with one page table entry. The window's pages are the page cache's, not the program's own.
// A file cut while it is mapped shows zeros behind its new end; its size is asked again at
// every new window, at the end and at the close. A position behind the new end is the end of
// the file, as for a file that is read; when the file no longer reaches what was read from it,
// that is a read fault.
// Takes the bytes a file's buffer held as it lets them go (at a refill, or at a move out of it),
// so that a reader can hash the bytes it passed without reading them again.
class leaving_bytes_sink {
  public:
    // `bytes` held the file's bytes from position `start` on.
    virtual void leaving(std::int64_t start, std::span<const unsigned char> bytes) = 0;

  protected:
    ~leaving_bytes_sink() = default;
};

class raw_file {
  public:
    static constexpr std::size_t buffer_size = 256 * 1024;
    static constexpr std::size_t window_size = 2 * 1024 * 1024;
    static constexpr std::int64_t map_from = static_cast<std::int64_t>(window_size);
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
    // Every byte left in the buffer, refilled once when empty; empty at the end. No prefetch is
    // asked for: a reader that goes through the bytes in order, as they lie, is followed by the
    // processor's own prefetcher.
    std::span<const unsigned char> read_rest(host_context& host);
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
            prefetch_ahead();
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
        prefetch_ahead();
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
    // The buffer's byte at file position `from`, when the buffer holds every byte from there up
    // to the position (none when `from` is the position); nullptr otherwise.
    const unsigned char* behind(std::int64_t from) const {
        if (from < buffer_start_ || from > buffer_start_ + static_cast<std::int64_t>(next_))
            return nullptr;
        return reinterpret_cast<const unsigned char*>(data_ + (from - buffer_start_));
    }
    // Hands the buffer's bytes to `sink` whenever it lets them go, until it is set to nullptr.
    void watch_leaving(leaving_bytes_sink* sink) { leaving_ = sink; }
    // Moves a stream (whose size cannot be known) forward by reading; false when it ends first.
    bool skip_forward(host_context& host, std::int64_t count);
    // True when no byte is left to read. Finding that out may take a read, which can fail: its
    // code is left pending and the file counts as ended.
    bool at_end(host_context& host);
    file_stamp stamp(host_context& host);
    // Notes the file's version as a walk of it begins, for changed_while_read.
    void note_version();
    // True when the file is not the one whose version was noted: its size or last change differs
    // now, or a mapped window showed bytes that were cut away. A host that cannot tell, a stream,
    // and a question that fails say false: nothing is compared.
    bool changed_while_read();
    // How far the file was read: the position up to which its bytes were taken from the host.
    std::int64_t read_up_to() const {
        std::int64_t at = buffer_start_ + static_cast<std::int64_t>(window_ ? next_ : end_);
        if (at < furthest_) at = furthest_;
        // Of a file cut under the walk, only the bytes it still has were read from it.
        return cut_seen_ && cut_to_ < at ? cut_to_ : at;
    }

  private:
    // A mapped window is read from memory, not from the cache a copy has just filled: a walk that
    // moves over most of its bytes asks the processor to load the next prefetch_distance bytes
    // at every move, a cache line at a time, those asked for before left out, so it reads the
    // window as one stream. A hint: nothing is read.
    static constexpr std::size_t prefetch_distance = 16384;
    void prefetch_ahead() {
        if (!window_) return;
        std::size_t to = end_ - next_ < prefetch_distance ? end_ : next_ + prefetch_distance;
        if (prefetched_ < next_) prefetched_ = next_;
        for (; prefetched_ < to; prefetched_ += 64)
            __builtin_prefetch(data_ + prefetched_);
    }
    // True when the file is still as long as what was read from it. A file that was cut leaves
    // the read fault pending.
    bool still_whole(host_context& host);
    bool fill_window(host_context& host);
    void release_window();
    // Decides, at the first fill, whether the file is read in place.
    void choose_mapping(host_context& host);
    // Keeps the furthest position read up to in a window (a position that a move has set and no
    // read has reached yet does not count).
    void note_position() {
        if (end_ == 0) return;
        std::int64_t at = buffer_start_ + static_cast<std::int64_t>(next_);
        if (at > furthest_) furthest_ = at;
    }
    std::size_t read_slow(host_context& host, char* into, std::size_t count);
    std::int64_t position_slow(host_context& host);
    void seek_slow(host_context& host, std::int64_t where);
    std::int64_t size_slow(host_context& host);
    bool fill(host_context& host);
    bool usable(host_context& host);
    void let_go() {
        if (leaving_ && end_ > 0)
            leaving_->leaving(buffer_start_, {reinterpret_cast<const unsigned char*>(data_), end_});
    }

    std::string name_;
    std::unique_ptr<file_backend> backend_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0; // the bytes buffer_ holds
    // Where the buffered bytes are while there are none: never null, so that a copy of none of
    // them is a copy from somewhere.
    static constexpr char no_bytes[1] = {};
    const char* data_ = no_bytes; // the buffered bytes: in buffer_, or in the mapped window
    std::size_t next_ = 0, end_ = 0;
    std::size_t prefetched_ = 0;            // prefetch_ahead asked for data_ up to here
    std::int64_t buffer_start_ = 0;         // file position of data_[0]
    const unsigned char* window_ = nullptr; // the mapping that data_ points into, if any
    std::size_t window_length_ = 0;
    enum class read_way : std::uint8_t { undecided, copy, map } way_ = read_way::undecided;
    std::int64_t furthest_ = 0;    // the furthest position read up to, while mapped
    std::int64_t known_size_ = -1; // -1: a stream, when size_known_
    bool size_known_ = false;      // the host was asked once, and answered
    bool at_eof_ = false;          // the backend delivered 0 bytes at buffer_start_ + end_
    bool cut_seen_ = false;        // a mapped window was found to reach behind the file's end
    std::int64_t cut_to_ = 0;      // the file's size when the cut was found
    file_version noted_;           // as note_version found it
    leaving_bytes_sink* leaving_ = nullptr;
};
