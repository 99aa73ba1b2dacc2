#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// How the bytes of text that came from a file (names, file data) are shown. Into a file, a pipe or
// a printer they go exactly as they are; on a terminal a control character would act instead of
// show (retitle the window, move the cursor, clear the screen), so it is shown as '?'. A POSIX
// terminal takes C0, DEL and C1 as controls; the Windows console only C0 and DEL, since its code
// page prints the bytes from 128 up.
enum class control_filter : unsigned char { exact, posix_terminal, windows_console };

constexpr bool shown_as_mark(unsigned char c, control_filter filter) {
    if (filter == control_filter::exact) return false;
    if (c < 32 || c == 127) return true;
    return filter == control_filter::posix_terminal && c >= 128 && c < 160;
}

// Whether the bytes at `at` (of `left` bytes) begin a C1 control as UTF-8 writes it (C2 80 to C2
// 9F): a POSIX terminal that reads UTF-8 acts on it as on the byte, so both bytes are marked.
constexpr bool begins_c1_code_point(const char* at, std::size_t left) {
    return left >= 2 && static_cast<unsigned char>(at[0]) == 0xC2 &&
           static_cast<unsigned char>(at[1]) >= 0x80 && static_cast<unsigned char>(at[1]) < 0xA0;
}

// Replaces, in place, every byte of [begin, end) that `filter` shows as '?': one '?' a byte, so
// text laid out in columns keeps its width.
inline void mark_controls(char* begin, char* end, control_filter filter) {
    if (filter == control_filter::exact) return;
    for (; begin != end; ++begin)
        if (shown_as_mark(static_cast<unsigned char>(*begin), filter) ||
            (filter == control_filter::posix_terminal &&
             begins_c1_code_point(begin, static_cast<std::size_t>(end - begin))))
            *begin = '?';
}

// `text` as `filter` shows it: itself when nothing in it changes, else its copy in `scratch` with
// the marked bytes as '?'.
inline std::string_view shown_file_text(std::string_view text, control_filter filter,
                                        std::string& scratch) {
    if (filter == control_filter::exact) return text;
    scratch.assign(text);
    mark_controls(scratch.data(), scratch.data() + scratch.size(), filter);
    return scratch;
}
