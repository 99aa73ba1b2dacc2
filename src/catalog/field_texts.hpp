#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// The decoded fields of the catalog as the short texts scripts see.

// A short text of the catalog's own making, held by value, so a field costs no heap.
struct field_text {
    char data[32];
    std::uint8_t size = 0;
    std::string_view view() const { return {data, size}; }
    operator std::string_view() const { return view(); }
};

// The packed date word (years since 1900 in bits 15-9, month 8-5, day 4-0) and time word (hour
// in bits 10-6, minute 5-0; the time mark in bits 15-11 is not part of the time).
// Whether the date word names a calendar day.
bool calendar_day(std::uint16_t date);
// Whether the time word's hour and minute are a time of day (the bits hold up to 31 and 63).
bool time_of_day(std::uint16_t time);

// "YYYY-MM-DD", or none unless the word names a calendar day.
std::optional<field_text> date_text(std::uint16_t date);
// "HH:MM", the hour and minute bits as they are stored, whether or not they are a time of day.
field_text time_text(std::uint16_t time);
// "YYYY-MM-DDTHH:MM:00", or none unless the date is a calendar day and the time a time of day.
std::optional<field_text> stamp_text(std::uint16_t date, std::uint16_t time);
// The same texts written at `into` (20 bytes); each returns the end, or nullptr (nothing
// written) where there is no text.
char* put_date_text(char* into, std::uint16_t date);
char* put_time_text(char* into, std::uint16_t time);
char* put_stamp_text(char* into, std::uint16_t date, std::uint16_t time);

// "major.minor", both in decimal: a version or a release.
field_text point_number_text(unsigned major, unsigned minor);

// Bytes as text with each byte taken as the code point of the same number (U+0000 to U+00FF),
// written as UTF-8: a name shows every byte it holds, and the text is always valid.
std::string byte_text(std::string_view bytes);
// Whether a name is printable ASCII but the quote and the backslash: nothing in it to escape in
// JSON or to map, so it goes out as it stands.
inline bool plain_name(std::string_view name) {
    for (char c : name)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
    return true;
}
// Whether every byte of a name is below 128, where that mapping leaves the bytes as they are.
inline bool ascii_only(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A short text padded to 16 bytes, so that it is copied whole (one store) and cut to its length.
struct padded_text {
    char text[16] = {};
    std::uint8_t size = 0;
};
// `text` without the blanks that pad it to a column (at most 16 bytes, or 14 when quoted), in
// double quotes when `quoted`.
constexpr padded_text padded(std::string_view text, bool quoted = false) {
    std::size_t end = text.find_last_not_of(' ');
    text = end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
    padded_text t;
    std::size_t at = 0;
    if (quoted) t.text[at++] = '"';
    for (char c : text)
        t.text[at++] = c;
    if (quoted) t.text[at++] = '"';
    t.size = static_cast<std::uint8_t>(at);
    return t;
}
// Each of `texts` padded.
template <std::size_t count>
constexpr std::array<padded_text, count> padded_table(const std::string_view (&texts)[count],
                                                      bool quoted = false) {
    std::array<padded_text, count> table{};
    for (std::size_t i = 0; i < count; ++i)
        table[i] = padded(texts[i], quoted);
    return table;
}
// The padded text written at `into`, which takes at least 16 bytes; returns the end.
inline char* put_padded(char* into, const padded_text& t) {
    std::memcpy(into, t.text, sizeof t.text);
    return into + t.size;
}

// The report's names of a parameter's kind and class, without the blanks that pad their columns;
// a class outside the table is named by its number, as the report names it. Each is written at
// `into`, which takes at least 16 bytes; the end is returned.
char* put_param_kind_name(char* into, unsigned kind);
char* put_param_class_name(char* into, unsigned param_class);

// 32 lower-case hex digits of a 16-byte digest, in its byte order.
field_text digest_text(const unsigned char (&digest)[16]);
// The same digits written at `into`; returns the end.
char* put_digest_text(char* into, const unsigned char (&digest)[16]);

// A file name as given, for the catalog: the text as UTF-8 with each invalid byte as U+FFFD, and
// whether it was valid as it stood.
struct path_text {
    std::string utf8;
    bool valid = true;
};
path_text path_text_of(std::string_view bytes);
// Two lower-case hex digits per byte.
std::string hex_bytes(std::string_view bytes);
