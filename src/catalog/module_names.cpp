/*
 * Turns names, paths and work numbers into text. With the exact filter, shown_name and shown_path
 * go to the printable functions, where one byte can grow into several characters; with another
 * filter they go to marked, which changes bytes inside a copy and so keeps its length.
 */
#include "catalog/module_names.hpp"
#include "library/module_kind.hpp"
#include "text/format.hpp"

std::string kind_text(std::uint16_t work) {
    std::string_view kind = kind_name(work);
    return kind.empty() ? std::string(unsigned_text(work).view()) : std::string(kind);
}

namespace {
void put_escaped_byte(std::string& text, unsigned char byte) {
    text += "\\x";
    char pair[2];
    text.append(pair, put_hex_byte(pair, byte));
}
std::string marked(std::string_view bytes, control_filter filter) {
    std::string text(bytes);
    mark_controls(text.data(), text.data() + text.size(), filter);
    return text;
}
} // namespace

std::string printable_path(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        // A C1 control in UTF-8 is 0xC2 and a byte from 0x80 to 0x9F: the second test catches the
        // lead byte, the first its follower on the next turn. The remaining length bounds the look
        // ahead at the path's end.
        if (shown_as_mark(byte, control_filter::posix_terminal) ||
            begins_c1_code_point(bytes.data() + i, bytes.size() - i))
            put_escaped_byte(text, byte);
        else
            text += bytes[i];
    }
    return text;
}

std::string shown_name(std::string_view bytes, control_filter filter) {
    return filter == control_filter::exact ? printable_name(bytes) : marked(bytes, filter);
}
std::string shown_path(std::string_view bytes, control_filter filter) {
    return filter == control_filter::exact ? printable_path(bytes) : marked(bytes, filter);
}

std::string printable_name(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        // Doubling keeps the result unambiguous: byte 7 becomes \x07, while a name that spells out
        // those four characters becomes \\x07.
        if (byte == '\\') {
            text += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            put_escaped_byte(text, byte);
        }
    }
    return text;
}
