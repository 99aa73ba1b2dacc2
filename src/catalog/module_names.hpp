#pragma once
// Module names as the cross-reference and the comparison order, match and print them.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "host/control_filter.hpp"
#include "text/format.hpp"

// A module's or an external's name in 16 bytes: its bytes up to the first '#' of the 12-byte
// field, zeros behind them, and its length in the last byte. Read as two big-endian numbers, the
// 16 bytes order names as their bytes do (each byte taken unsigned, a name before every longer
// name it begins; a name with zeros behind it still comes after it, by its length), and two names
// are equal when their 16 bytes are. The cross-reference holds one of these for every call of a
// set, so it keeps the bytes once and works the order out of them when it compares.
struct alignas(8) module_name {
    char bytes[16] = {};
    std::size_t size() const { return static_cast<unsigned char>(bytes[15]); }
    std::string_view view() const { return {bytes, size()}; }
    // The first eight bytes and the last eight, as numbers that order as the bytes do.
    std::uint64_t high() const { return big_endian_word(bytes); }
    std::uint64_t low() const { return big_endian_word(bytes + 8); }

  private:
    static std::uint64_t big_endian_word(const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        return word;
    }
};
static_assert(sizeof(module_name) == 16);

inline int compare_names(const module_name& a, const module_name& b) {
    std::uint64_t x = a.high(), y = b.high();
    if (x == y) x = a.low(), y = b.low();
    return x == y ? 0 : x < y ? -1 : 1;
}
inline bool same_name(const module_name& a, const module_name& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}
inline module_name name_of(const char (&field)[12]) {
    std::string_view text = name_text(field);
    module_name name;
    std::memcpy(name.bytes, text.data(), text.size());
    name.bytes[15] = static_cast<char>(text.size());
    return name;
}

// A module's kind as the catalog names it, or its work number.
std::string kind_text(std::uint16_t work);
// A name for a terminal or a printer: printable ASCII as it is but the backslash, which is doubled;
// every other byte as \xNN, so nothing in a name can act on the device.
std::string printable_name(std::string_view bytes);
// A file's path for a file or a pipe: its control bytes (below 32, DEL, 128 to 159, and both bytes
// of a C1 control's UTF-8) as \xNN, the rest as it is, so that the host's own names (non-ASCII,
// backslashes) read as they are.
std::string printable_path(std::string_view bytes);

// A name and a path as a text output shows them where it goes: on a terminal as they are with
// their control bytes as '?', as every text output shows them there; elsewhere escaped as above.
std::string shown_name(std::string_view bytes, control_filter filter);
std::string shown_path(std::string_view bytes, control_filter filter);
