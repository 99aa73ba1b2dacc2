/*
 * Turns packed date and time words, raw bytes and digests into the catalog's texts. The functions
 * that take a pointer write there and return the end of the text; those returning a field_text run
 * them on its own buffer and take the size from that end. A null end travels from put_date_text
 * through put_stamp_text and becomes an empty optional. Names reach UTF-8 by two routes: byte_text
 * maps each byte to a code point, while path_text_of keeps well-formed sequences and replaces
 * other bytes.
 */
#include "catalog/field_texts.hpp"

#include "library/param_code.hpp"
#include "text/format.hpp"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Three bytes are the longest form here, so code points must stay at or below 0xFFFF; 0xE9 becomes
// C3 A9.
void put_utf8(std::string& text, std::uint32_t code_point) {
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        text += static_cast<char>(0xC0 | code_point >> 6);
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | code_point >> 12);
        text += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at the start of `bytes`, 0 when there is none.
std::size_t utf8_sequence(std::string_view bytes) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The size test comes before the byte is read, so a sequence cut short by the end of `bytes`
    // counts as malformed.
    auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        return i < bytes.size() && byte(i) >= low && byte(i) <= high;
    };
    // Reads the first byte unchecked: `bytes` must not be empty.
    unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would encode a
        // surrogate.
        unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // The same for four bytes: F0 needs 90 or more to not be overlong, and F4 at most 8F to
        // stay within U+10FFFF.
        unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}
} // namespace

// Every record asks this of two dates, several times over: a table and no division. The years
// the word holds are 1900 to 2027, in which 1900 is the one year divisible by four that is not a
// leap year (2000 is one).
bool calendar_day(std::uint16_t date) {
    // 0xF85D gives years 124, month 2, day 29: 2024 is a leap year, so `last` stays 29 and the day
    // passes.
    unsigned years = date >> 9, month = date >> 5 & 0xF, day = date & 0x1F;
    // The days of each month, February's in a leap year; none in the month numbers 0 and 13-15.
    constexpr std::uint8_t days[16] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0, 0, 0};
    bool leap = years % 4 == 0 && years != 0;
    unsigned last = days[month] - (month == 2 && !leap ? 1u : 0u);
    return day >= 1 && day <= last;
}

bool time_of_day(std::uint16_t time) {
    return (time >> 6 & 0x1F) <= 23 && (time & 0x3F) <= 59;
}

char* put_date_text(char* into, std::uint16_t date) {
    // Tested before the first write, so a refused date leaves the buffer untouched.
    if (!calendar_day(date)) return nullptr;
    unsigned years = date >> 9, month = date >> 5 & 0xF, day = date & 0x1F;
    bool later = years >= 100;
    std::memcpy(into, later ? "20" : "19", 2);
    // Years run to 127, so taking off 100 keeps the number to two digits: 124 becomes "20" and
    // "24".
    put_pair(into + 2, later ? years - 100 : years);
    into[4] = '-';
    put_pair(into + 5, month);
    into[7] = '-';
    put_pair(into + 8, day);
    return into + 10;
}

char* put_time_text(char* into, std::uint16_t time) {
    // Five bits and six bits hold at most 31 and 63, so each fits two digits even when it is no
    // time of day.
    put_pair(into, time >> 6 & 0x1F);
    into[2] = ':';
    put_pair(into + 3, time & 0x3F);
    return into + 5;
}

char* put_stamp_text(char* into, std::uint16_t date, std::uint16_t time) {
    // The time is tested ahead of the date because put_date_text would already have written ten
    // characters.
    if (!time_of_day(time)) return nullptr;
    char* at = put_date_text(into, date);
    if (!at) return nullptr;
    *at++ = 'T';
    at = put_time_text(at, time);
    // The time word has no seconds, so they are written as zero; the whole stamp is 19 characters.
    std::memcpy(at, ":00", 3);
    return at + 3;
}

namespace {
// `data` must be the buffer of `text` itself, since the size is the distance from it to `end`.
std::optional<field_text> text_between(char* data, char* end, field_text& text) {
    if (!end) return std::nullopt;
    text.size = static_cast<std::uint8_t>(end - data);
    return text;
}
} // namespace

std::optional<field_text> stamp_text(std::uint16_t date, std::uint16_t time) {
    field_text text;
    return text_between(text.data, put_stamp_text(text.data, date, time), text);
}

std::optional<field_text> date_text(std::uint16_t date) {
    field_text text;
    return text_between(text.data, put_date_text(text.data, date), text);
}

field_text time_text(std::uint16_t time) {
    field_text text;
    text.size = static_cast<std::uint8_t>(put_time_text(text.data, time) - text.data);
    return text;
}

field_text point_number_text(unsigned major, unsigned minor) {
    field_text text;
    char* at = put_decimal(text.data, major);
    *at++ = '.';
    at = put_decimal(at, minor);
    text.size = static_cast<std::uint8_t>(at - text.data);
    return text;
}

std::string byte_text(std::string_view bytes) {
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(bytes);
    std::string text;
    // No byte takes more than two in UTF-8, so the string never has to grow.
    text.reserve(bytes.size() * 2);
    for (char c : bytes)
        put_utf8(text, static_cast<unsigned char>(c));
    return text;
}

char* put_param_kind_name(char* into, unsigned kind) {
    static constexpr auto names = padded_table(param_kind_text);
    // The mask keeps the index within 0 to 7 whatever the caller passes.
    return put_padded(into, names[kind & 7]);
}

char* put_param_class_name(char* into, unsigned param_class) {
    static constexpr auto names = padded_table(param_class_text);
    // Classes count from 1 and the table from 0; class 0 and those past the table fall through to
    // prefix and number.
    if (param_class >= 1 && param_class <= names.size())
        return put_padded(into, names[param_class - 1]);
    std::memcpy(into, param_class_prefix.data(), param_class_prefix.size());
    return put_decimal(into + param_class_prefix.size(), param_class);
}

#if defined(__SSE2__)
// Every module record holds two digests: the 32 digits are made in two vectors. Each byte's high
// and low halves are set side by side, in the order of the text, and each half becomes '0' to '9'
// or, above 9, 'a' to 'f' (39 further on).
char* put_digest_text(char* into, const unsigned char (&digest)[16]) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digest));
    __m128i fifteen = _mm_set1_epi8(0x0F);
    // The shift works on 16-bit lanes and drags bits of the neighbouring byte in; the mask clears
    // them.
    __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), fifteen);
    __m128i low = _mm_and_si128(bytes, fifteen);
    auto digits = [](__m128i halves) {
        __m128i letters =
            _mm_and_si128(_mm_cmpgt_epi8(halves, _mm_set1_epi8(9)), _mm_set1_epi8(39));
        // For 11: 11 + 48 + 39 is 98, 'b'; for 9 the mask adds nothing and the result is '9'.
        return _mm_add_epi8(_mm_add_epi8(halves, _mm_set1_epi8('0')), letters);
    };
    // Interleaving puts each high half first, so 0x3F reads "3f"; this store covers digest bytes 0
    // to 7, the next 8 to 15.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(into), digits(_mm_unpacklo_epi8(high, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(into + 16), digits(_mm_unpackhi_epi8(high, low)));
    return into + 32;
}
#else
char* put_digest_text(char* into, const unsigned char (&digest)[16]) {
    // Holds both digits of every byte value, built at compile time: 0xA5 is 165, so its pair
    // starts at 330.
    static constexpr auto pairs = [] {
        std::array<char, 512> text{};
        for (unsigned i = 0; i < 256; ++i)
            put_lower_hex_byte(text.data() + 2 * i, static_cast<unsigned char>(i));
        return text;
    }();
    for (int i = 0; i < 16; ++i)
        std::memcpy(into + 2 * i, pairs.data() + 2 * digest[i], 2);
    return into + 32;
}
#endif

field_text digest_text(const unsigned char (&digest)[16]) {
    field_text text;
    // The 32 digits fill `data` completely, leaving no room for a terminating zero; readers must
    // go by `size`.
    text.size = static_cast<std::uint8_t>(put_digest_text(text.data, digest) - text.data);
    return text;
}

path_text path_text_of(std::string_view bytes) {
    path_text path;
    while (!bytes.empty()) {
        std::size_t length = utf8_sequence(bytes);
        if (length == 0) {
            put_utf8(path.utf8, 0xFFFD);
            path.valid = false;
            // Skips just the one bad byte, so a good character behind it survives: E2 41 gives
            // U+FFFD and then 'A'.
            length = 1;
        } else {
            path.utf8.append(bytes.substr(0, length));
        }
        bytes.remove_prefix(length);
    }
    return path;
}

std::string hex_bytes(std::string_view bytes) {
    // Sized in full first, since the loop writes through a raw pointer.
    std::string text(bytes.size() * 2, '\0');
    char* at = text.data();
    for (char c : bytes)
        at = put_lower_hex_byte(at, static_cast<unsigned char>(c));
    return text;
}
