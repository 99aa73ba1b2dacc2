#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/host_context.hpp"
#include "host/raw_file.hpp"
#include "library/read_failure.hpp"

// The reader's view of an open library file: bytes, big-endian words, skips and positions, each
// checked at once. The first failure is kept and every later step returns at once without
// touching the file, so a caller may check after each step or once after several. The bytes come
// from the file's buffer; a move inside it costs no system call.
class library_cursor {
  public:
    library_cursor(host_context& host, raw_file& file) : host_(host), file_(file) {}

    bool failed() const { return static_cast<bool>(failure_); }
    const read_failure& failure() const { return failure_; }
    void fail(const read_failure& failure) {
        if (!failed()) failure_ = failure;
    }

    // The next `count` bytes into `into`; a file that ends first is a read past its end at `where`.
    bool read(void* into, std::size_t count, fault_place where) {
        if (failed()) return false;
        std::size_t got = file_.read(host_, static_cast<char*>(into), count);
        if (got == count && !host_.pending.is_set()) return true;
        return read_failed(got, count, where);
    }
    // The next `count` bytes in one piece: straight from the buffer when it holds them all, else
    // read into `scratch` (of at least `count` bytes). nullptr on a failure.
    const unsigned char* take(std::size_t count, unsigned char* scratch, fault_place where) {
        if (failed()) return nullptr;
        if (const unsigned char* in_buffer = file_.peek(host_, count)) {
            file_.consume(count);
            return in_buffer;
        }
        return read(scratch, count, where) ? scratch : nullptr;
    }
    // The next `count` bytes when the buffer holds them all, not taken; nullptr otherwise.
    const unsigned char* look_ahead(std::size_t count) const {
        return failed() ? nullptr : file_.peek(host_, count);
    }
    std::uint16_t word(fault_place where) {
        unsigned char scratch[2] = {0, 0};
        const unsigned char* bytes = take(2, scratch, where);
        return bytes ? static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]) : 0;
    }
    // Up to `most` bytes straight from the buffer, at least one; none only on a failure.
    std::span<const unsigned char> chunk(std::size_t most, fault_place where);
    // The same for bytes the walk passes over and a reader wants to see: a stream that ends
    // before them fails as a skip over them would (skip_outside), not as a short read.
    std::span<const unsigned char> pass_over(std::size_t most);
    // Moves the position by `count` bytes within the file; a move outside it is a skip_outside
    // failure. A stream moves forward by reading.
    void skip(std::int64_t count) {
        if (failed()) return;
        if (!file_.skip_in_buffer(host_, count)) skip_checked(count);
    }
    // Sets the position without testing it against the size: a position behind the end makes
    // the next read come up short.
    void set_position(std::int64_t where) {
        if (failed()) return;
        file_.seek(host_, where);
        if (host_.pending.is_set()) take_io_failure();
    }
    std::int64_t position() {
        if (failed()) return 0;
        std::int64_t pos = file_.position(host_);
        if (host_.pending.is_set()) take_io_failure();
        return pos;
    }
    // True when no byte is left (a failure to find out counts as the end and is kept).
    bool at_end() {
        if (look_ahead(1)) return false;
        return at_end_checked();
    }

    host_context& host() { return host_; }
    raw_file& file() { return file_; }

  private:
    // The reader's steps (see entry_reader.hpp) take a record that lies whole in the buffer
    // straight from it.
    friend class cursor_bytes;
    // What the buffer holds from the position on, none of it taken; empty after a failure and
    // while an I/O code is pending (the next read must find it).
    std::span<const unsigned char> buffered() const {
        return failed() ? std::span<const unsigned char>{} : file_.buffered(host_);
    }
    // Moves the position over `count` of the bytes buffered() showed.
    void consume(std::size_t count) { file_.consume(count); }

    bool read_failed(std::size_t got, std::size_t count, fault_place where);
    bool at_end_checked();
    void skip_checked(std::int64_t count);
    // Takes the pending I/O result after an operation; true when it was a failure.
    bool take_io_failure();

    host_context& host_;
    raw_file& file_;
    read_failure failure_;
};
