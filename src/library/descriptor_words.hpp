#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "library/entry_reader.hpp"
#include "library/module_kind.hpp"

// The words of a module's descriptor and object stamp as stored, each once: its name, the member
// that holds it, whether a SUM entry holds it, and where its bits lie in the bytes it is read
// from. The reader decodes a descriptor by this table; the catalog's raw words, its writers and
// the comparison's packing walk it in its order, which is file order (the name, not a word, stands
// between work and entry_aux).
//
// The tables are tuples of rows, one type a row's record and member type, so that a walk over
// them is unrolled when compiled: every row is a constant, every member an offset.

template <class record, class value> struct descriptor_word {
    std::string_view name;
    value record::*member;
    bool held_by_sum; // a SUM entry holds only the words before its name
    std::uint8_t at;  // the offset of the word's bytes in the descriptor or the code area
    std::uint8_t low_bit;
    std::uint8_t bits;

    value of(const record& r) const { return r.*member; }
    // The word from its record's bytes laid out as in the file: a big-endian word, or a byte or
    // some bits of one.
    value from(const unsigned char* bytes) const {
        unsigned whole = sizeof(value) == 2 ? word_at(bytes, at) : bytes[at];
        return static_cast<value>(whole >> low_bit & ((1u << bits) - 1));
    }
};

// A row whose word fills its member's bytes, or (`bits` given) some bits of one byte.
template <class record, class value>
constexpr descriptor_word<record, value>
word_row(std::string_view name, value record::*member, bool held_by_sum, std::uint8_t at,
         std::uint8_t low_bit = 0, std::uint8_t bits = 8 * sizeof(value)) {
    return {name, member, held_by_sum, at, low_bit, bits};
}

namespace descriptor_rows {
using d = module_descriptor;
inline constexpr bool sum = true, named = false;
inline constexpr std::tuple table{
    word_row("des_length", &d::des_length, sum, 0),
    word_row("pages", &d::pages, sum, 2),
    word_row("pagesize", &d::pagesize, sum, 4),
    word_row("last", &d::last, sum, 6),
    word_row("work", &d::work, sum, 8),
    word_row("entry_aux", &d::entry_aux, named, 22),
    word_row("entry", &d::entry, named, 24),
    word_row("except_aux", &d::except_aux, named, 26),
    word_row("except", &d::except, named, 28),
    word_row("appetit", &d::appetit, named, 30),
    word_row("offset", &d::offset, named, 32),
    word_row("source_date", &d::source_date, named, 34),
    word_row("source_time", &d::source_time, named, 36),
    word_row("version_major", &d::version_major, named, 38),
    word_row("version_minor", &d::version_minor, named, 39),
    word_row("compiler_id", &d::compiler_id, named, 40, 5, 3),
    word_row("release_major", &d::release_major, named, 40, 0, 5),
    word_row("release_minor", &d::release_minor, named, 41),
    word_row("nparams", &d::nparams, named, 42),
};
// The two words that open the code area.
inline constexpr std::tuple stamp_table{
    word_row("object_date", &object_stamp::object_date, sum, 0),
    word_row("object_time", &object_stamp::object_time, sum, 2),
};
} // namespace descriptor_rows

inline constexpr auto& descriptor_words = descriptor_rows::table;
inline constexpr auto& object_stamp_words = descriptor_rows::stamp_table;
inline constexpr std::size_t descriptor_word_count =
    std::tuple_size_v<std::remove_cvref_t<decltype(descriptor_words)>>;
inline constexpr std::size_t object_stamp_word_count =
    std::tuple_size_v<std::remove_cvref_t<decltype(object_stamp_words)>>;
// Where the name lies in the descriptor, between the words a SUM entry holds and the others.
inline constexpr std::size_t descriptor_name_at = 10;

// Calls `visit(row)` for every row of a table, in order.
template <class table, class visit> constexpr void each_word_row(const table& rows, visit&& v) {
    std::apply([&](const auto&... row) { (v(row), ...); }, rows);
}

// Whether the rows and the name cover each bit of the fixed descriptor exactly once, the rows a
// SUM entry holds its first ten bytes, the others the bytes behind the name: a word left out of
// the table, or two rows over one bit, would be a word that no output shows or one shown twice.
constexpr bool words_cover_descriptor() {
    unsigned char bits_of[fixed_descriptor_length]{};
    bool whole = true;
    auto cover = [&](std::size_t at, unsigned mask) {
        whole = whole && (bits_of[at] & mask) == 0;
        bits_of[at] = static_cast<unsigned char>(bits_of[at] | mask);
    };
    each_word_row(descriptor_words, [&](const auto& row) {
        std::size_t width = sizeof(row.of(module_descriptor{}));
        whole = whole && row.held_by_sum == (row.at + width <= sum_descriptor_length) &&
                row.at + width <= fixed_descriptor_length;
        if (!whole) return;
        if (width == 2) {
            cover(row.at, 0xFF);
            cover(row.at + 1u, 0xFF);
        } else {
            cover(row.at, ((1u << row.bits) - 1) << row.low_bit);
        }
    });
    for (std::size_t at = descriptor_name_at; at < descriptor_name_at + 12; ++at)
        cover(at, 0xFF);
    for (unsigned char bits : bits_of)
        whole = whole && bits == 0xFF;
    return whole;
}
static_assert(words_cover_descriptor());

// The raw words of an entry, descriptor then object stamp, each handed to
// `word(name, value, held)`: `held` is false for a word that a SUM entry does not hold.
template <class visitor>
void visit_descriptor_words(const module_descriptor& d, const object_stamp& stamp, visitor&& word) {
    const bool named = !is_sum(d.work);
    each_word_row(descriptor_words, [&](const auto& row) {
        word(row.name, std::uint16_t{row.of(d)}, row.held_by_sum || named);
    });
    each_word_row(object_stamp_words,
                  [&](const auto& row) { word(row.name, std::uint16_t{row.of(stamp)}, true); });
}
