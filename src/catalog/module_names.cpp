#include "catalog/module_names.hpp"
#include "library/module_kind.hpp"

std::string kind_text(std::uint16_t work) {
    std::string_view kind = kind_name(work);
    return kind.empty() ? std::to_string(work) : std::string(kind);
}

std::string printable_name(std::string_view bytes) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            text += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
    }
    return text;
}
