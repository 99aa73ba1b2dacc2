#pragma once
#include <cstring>

#include "host/control_filter.hpp"
#include "text/format.hpp"

// A 12-byte name of the file up to its first '#', laid out at `at` with its control bytes shown as
// `filter` says; all 12 bytes are written, whatever the name's length. Returns the name's end.
inline char* put_shown_name(char* at, const char (&field)[12], control_filter filter) {
    std::memcpy(at, field, 12);
    char* end = at + name_length(field);
    mark_controls(at, end, filter);
    return end;
}
