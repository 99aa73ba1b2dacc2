#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "host/control_filter.hpp"
#include "host/io_result.hpp"

// Where the bytes of standard output end up. Returns 0 or the DOS code of a failed write.
class output_sink {
  public:
    virtual ~output_sink() = default;
    virtual std::uint16_t write_all(const char* bytes, std::size_t count) = 0;
    // How text that came from a file is shown where the bytes end up: exactly, unless that is a
    // terminal. Asked once, when the console is made.
    virtual control_filter file_text_filter() const { return control_filter::exact; }
};

// Key presses. A key is a byte 0..255; a two-character key (function or cursor key) comes as 0
// followed by its code byte.
inline constexpr int key_end_of_input = -1; // no key will ever come: the wait ends at once
inline constexpr int key_break = -2;        // a break request during the wait
class key_source {
  public:
    virtual ~key_source() = default;
    virtual int next_key() = 0;
};
// Keys for a run that waits for none: every wait ends at once.
class no_keys final : public key_source {
  public:
    int next_key() override { return key_end_of_input; }
};

// Standard output: one large buffer, written out when full, before a key wait and at the end.
// Text is dropped while an I/O code is pending; a failed write leaves its code pending.
class console_output {
  public:
    static constexpr std::size_t capacity = 64 * 1024;

    console_output(pending_io_result& pending, output_sink& sink)
        : pending_(pending), sink_(sink), file_text_filter_(sink.file_text_filter()) {}

    void put(std::string_view text) {
        // An empty text may have no data at all, which memcpy must not be given.
        if (pending_.is_set() || text.empty()) return;
        if (text.size() > capacity - used_) {
            put_long(text);
            return;
        }
        std::memcpy(buffer_ + used_, text.data(), text.size());
        used_ += text.size();
    }
    // Text that came from the file (a name, file data), its control bytes shown as '?' when
    // standard output is a terminal.
    void put_file_text(std::string_view text) {
        if (file_text_filter_ == control_filter::exact) return put(text);
        put_marked(text);
    }
    control_filter file_text_filter() const { return file_text_filter_; }
    // How lines end: CR LF, as the legacy report has them, or LF alone, for a screen or a pipe.
    void set_lf_line_ends(bool lf) { line_end_ = lf ? std::string_view("\n") : "\r\n"; }
    std::string_view line_end_text() const { return line_end_; }
    // Whether writing goes on once a write has failed and its code was taken, as the legacy
    // program's does; a run of the second command line writes nothing more.
    void set_writes_after_failure(bool tried) { writes_after_failure_ = tried; }
    void line_end() { put(line_end_); }
    // The line end written at `at`, for a piece laid out in place; returns the end of it.
    char* put_line_end(char* at) const {
        std::memcpy(at, line_end_.data(), line_end_.size());
        return at + line_end_.size();
    }
    void line(std::string_view text) {
        put(text);
        line_end();
    }
    // `count` blanks.
    void blanks(std::size_t count);
    // `text` right-aligned in a field of `width`; a wider text overflows the field.
    void put_right(std::string_view text, std::size_t width) {
        if (text.size() < width) blanks(width - text.size());
        put(text);
    }
    // Room for `count` bytes written straight into the buffer, or nullptr while a code is pending.
    char* reserve(std::size_t count) {
        if (pending_.is_set()) return nullptr;
        if (count > capacity - used_) flush();
        if (pending_.is_set()) return nullptr;
        return buffer_ + used_;
    }
    void commit(std::size_t count) { used_ += count; }
    // A piece of at most `most` bytes laid out straight into the buffer by `write`, which is given
    // where to start and returns the end of what it wrote; while a code is pending the piece is
    // dropped without being laid out.
    template <typename writer> void put_laid_out(std::size_t most, writer write) {
        if (char* into = reserve(most)) commit(static_cast<std::size_t>(write(into) - into));
    }
    // How many bytes the buffer takes before it must be written out.
    std::size_t room() const { return capacity - used_; }

    // Writes out what the buffer holds; a failure leaves its code pending and drops the bytes.
    void flush();
    // Writes bytes past the buffer and the pending code (the last line of the end of the program).
    void write_direct(std::string_view text);
    // Text as put() takes it, a long one handed to the sink whole behind what the buffer holds
    // rather than copied through the buffer.
    void put_through(std::string_view text);

    // The code of the first write that failed during the run, 0 when none did.
    std::uint16_t first_failure() const { return first_failure_; }

  private:
    void put_long(std::string_view text);
    void put_marked(std::string_view text) {
        while (!text.empty()) {
            char piece[64];
            std::size_t count = text.size() < sizeof piece ? text.size() : sizeof piece;
            // A code point's two bytes go in one piece, where it is seen whole.
            if (count < text.size() && static_cast<unsigned char>(text[count - 1]) == 0xC2) --count;
            std::memcpy(piece, text.data(), count);
            mark_controls(piece, piece + count, file_text_filter_);
            put(std::string_view(piece, count));
            text.remove_prefix(count);
        }
    }

    pending_io_result& pending_;
    output_sink& sink_;
    control_filter file_text_filter_;
    std::string_view line_end_ = "\r\n";
    bool writes_after_failure_ = true;
    std::size_t used_ = 0;
    std::uint16_t first_failure_ = 0;
    char buffer_[capacity];
};
