#pragma once
#include <cstdint>
#include <span>

#include "library/entry_reader.hpp"

// The code bytes behind the object stamp, for a reader that needs them where the walk passes over
// them (a digest, say). The walk's outcome is unchanged: a code area that would end behind the end
// of a file of known size is passed over by skip_code and fails as the skip does, and a stream that
// ends inside it is a skip out of the file, as its forward skip would be.
class code_piece_sink {
  public:
    virtual void take(std::span<const unsigned char> piece) = 0;

  protected:
    ~code_piece_sink() = default;
};

void read_code_bytes(library_cursor& cursor, const module_descriptor& d, code_piece_sink& sink);
