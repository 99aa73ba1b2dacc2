#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

#include "host/control_filter.hpp"
#include "text/format.hpp"

// A report line put together in place, so that it reaches standard output in one piece instead of
// one write per field. Pieces that would pass its room are cut.
class line_text {
  public:
    static constexpr std::size_t room = 320;

    void add(std::string_view piece) {
        std::size_t count = piece.size() < room - size_ ? piece.size() : room - size_;
        if (count == 0) return;
        std::memcpy(data_ + size_, piece.data(), count);
        size_ += count;
    }
    // A string literal of the report (its last byte is the terminating NUL): its length is known
    // where it is written, so it is one copy of that many bytes.
    template <std::size_t n> void add(const char (&literal)[n]) {
        constexpr std::size_t length = n - 1;
        if (length > room - size_) return add(std::string_view(literal, length));
        std::memcpy(data_ + size_, literal, length);
        size_ += length;
    }
    // A 12-byte name up to its first '#', its control bytes shown as `filter` says.
    void add_name(const char (&field)[12], control_filter filter) {
        std::size_t length = name_length(field);
        char* start = data_ + size_;
        if (size_ + 12 > room) {
            add(std::string_view(field, length));
        } else {
            std::memcpy(start, field, 12);
            size_ += length;
        }
        mark_controls(start, data_ + size_, filter);
    }
    void blanks(std::size_t count) {
        if (count > room - size_) count = room - size_;
        if (count <= slack)
            std::memcpy(data_ + size_, "                                ", slack);
        else
            std::memset(data_ + size_, ' ', count);
        size_ += count;
    }
    // `piece` right-aligned in a field of `width`; a wider piece overflows the field.
    void right(std::string_view piece, std::size_t width) {
        if (piece.size() < width) blanks(width - piece.size());
        add(piece);
    }
    std::string_view view() const { return {data_, size_}; }
    // Empties the line for the next one; its bytes are not cleared.
    void clear() { size_ = 0; }

    // Room for a field written in place by the format writers; `slack` bytes are always free
    // behind the room, so a field of up to that many characters needs no test.
    static constexpr std::size_t slack = 32;
    char* end() { return data_ + size_; }
    void set_end(char* end) {
        std::size_t size = static_cast<std::size_t>(end - data_);
        size_ = size < room ? size : room;
    }

  private:
    char data_[room + slack];
    std::size_t size_ = 0;
};
