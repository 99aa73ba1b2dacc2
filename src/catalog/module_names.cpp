#include "catalog/module_names.hpp"
#include "library/module_kind.hpp"
#include "text/format.hpp"

std::string kind_text(std::uint16_t work) {
    std::string_view kind = kind_name(work);
    return kind.empty() ? std::string(unsigned_text(work).view()) : std::string(kind);
}

std::string printable_name(std::string_view bytes) {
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
            char pair[2];
            text.append(pair, put_hex_byte(pair, byte));
        }
    }
    return text;
}
