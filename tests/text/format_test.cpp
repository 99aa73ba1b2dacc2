// The in-place writers of report fields, against texts worked out by hand: every length a number
// can have in its field, the century change of a date, and a '#' at every place of a name.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "text/format.hpp"

namespace {
// Runs a writer on a buffer with room behind the field and returns what it says it wrote.
template <typename writer> std::string written(writer write) {
    char buffer[64];
    std::memset(buffer, '*', sizeof buffer);
    char* end = write(buffer);
    return std::string(buffer, end);
}

TEST(text_format, decimal_right_aligned_in_every_width) {
    struct case_ {
        std::uint64_t n;
        unsigned width;
        const char* text;
    };
    const case_ cases[] = {
        {0, 0, "0"},
        {0, 3, "  0"},
        {9, 1, "9"},
        {10, 3, " 10"},
        {99, 2, "99"},
        {100, 3, "100"},
        {100, 2, "100"},
        {999, 7, "    999"},
        {1000, 4, "1000"},
        {9999, 7, "   9999"},
        {10000, 7, "  10000"},
        {65535, 3, "65535"},
        {10203, 5, "10203"},
        {99999, 7, "  99999"},
        {100000, 7, " 100000"},
        {123456789, 4, "123456789"},
        {42, 20, "                  42"},
        {18446744073709551615ull, 0, "18446744073709551615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written([&](char* at) { return put_decimal_right(at, c.n, c.width); }), c.text)
            << c.n << " in " << c.width;
    EXPECT_EQ(written([](char* at) { return put_decimal(at, -4095); }), "-4095");
}

// Every length a number can have, both sides of each boundary of the inline and the long
// writer, and the extremes of both types, checked against std::to_chars.
TEST(text_format, decimal_numbers_of_every_length) {
    std::vector<std::int64_t> values = {0,     9,      10,      99,        100,
                                        999,   1000,   9999,    10000,     65535,
                                        99999, 100000, 1234567, INT64_MAX, INT64_MIN};
    for (std::int64_t power = 10; power <= INT64_MAX / 10; power *= 10)
        values.insert(values.end(), {power - 1, power, power + 1, -power, 1 - power});
    for (std::int64_t n : values) {
        SCOPED_TRACE(n);
        char expected[24];
        std::string_view want(expected, std::to_chars(expected, expected + 24, n).ptr);
        EXPECT_EQ(written([&](char* at) { return put_decimal(at, n); }), want);
        EXPECT_EQ(int_text(n).view(), want);
        if (n < 0) continue;
        auto u = static_cast<std::uint64_t>(n);
        EXPECT_EQ(written([&](char* at) { return put_unsigned(at, u); }), want);
        EXPECT_EQ(unsigned_text(u).view(), want);
    }
    EXPECT_EQ(unsigned_text(UINT64_MAX).view(), "18446744073709551615");
}

TEST(text_format, zero_padded_numbers_take_the_room_they_need) {
    struct case_ {
        std::uint64_t n;
        unsigned width;
        const char* text;
    };
    const case_ cases[] = {
        {0, 0, "0"},     {0, 2, "00"},      {7, 4, "0007"},      {59, 2, "59"},
        {123, 2, "123"}, {2026, 4, "2026"}, {12345, 4, "12345"}, {5, 16, "0000000000000005"},
    };
    for (const case_& c : cases)
        EXPECT_EQ(written([&](char* at) { return put_zero_padded(at, c.n, c.width); }), c.text)
            << c.n << " in " << c.width;
}

TEST(text_format, hex_digits_of_every_byte_in_either_case) {
    for (unsigned b = 0; b < 256; ++b) {
        char upper[3], lower[3];
        std::snprintf(upper, sizeof upper, "%02X", b);
        std::snprintf(lower, sizeof lower, "%02x", b);
        auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(written([&](char* at) { return put_hex_byte(at, byte); }), upper);
        EXPECT_EQ(written([&](char* at) { return put_lower_hex_byte(at, byte); }), lower);
    }
}

TEST(text_format, point_texts_are_four_characters) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0, ".0  "}, {9, ".9  "}, {10, ".10 "}, {99, ".99 "}, {100, ".100"}, {255, ".255"}};
    for (const auto& point : cases) {
        const std::uint8_t minor = point.first;
        EXPECT_EQ(written([&](char* at) { return put_point(at, minor); }), point.second);
    }
}

TEST(text_format, dates_and_times_of_packed_words) {
    auto date = [](unsigned years, unsigned month, unsigned day) {
        return static_cast<std::uint16_t>(years << 9 | month << 5 | day);
    };
    EXPECT_EQ(written([&](char* at) { return put_date(at, date(0, 1, 1)); }), "1900.01.01");
    EXPECT_EQ(written([&](char* at) { return put_date(at, date(99, 12, 31)); }), "1999.12.31");
    EXPECT_EQ(written([&](char* at) { return put_date(at, date(100, 2, 29)); }), "2000.02.29");
    EXPECT_EQ(written([&](char* at) { return put_date(at, date(127, 15, 0)); }), "2027.15.00");
    // Bits 15 to 11 of a time word are not part of it.
    EXPECT_EQ(written([](char* at) {
                  return put_time(at, static_cast<std::uint16_t>(0xF800 | 23 << 6 | 59));
              }),
              "23.59");
    EXPECT_EQ(written([](char* at) { return put_time(at, 0); }), "00.00");
}

TEST(text_format, a_name_ends_at_its_first_mark) {
    for (std::size_t mark = 0; mark <= 12; ++mark) {
        char field[12];
        for (std::size_t i = 0; i < 12; ++i)
            field[i] = static_cast<char>('A' + i);
        if (mark < 12) field[mark] = '#';
        // Bytes behind the first mark, marks among them, do not count; every other byte does.
        if (mark + 2 < 12) field[mark + 2] = '#';
        EXPECT_EQ(name_length(field), mark) << "mark at " << mark;
    }
    const char all_bytes[12] = {'\x00', '\x01', '\x22', '\x24', '\x7F', '\x80',
                                '\xA3', '\xFF', '\x23', '\x00', '\x00', '\x00'};
    EXPECT_EQ(name_length(all_bytes), 8u);
    const char none[12] = {'\xA3', '\xA3', '\xA3', '\xA3', '\x03', '\x13',
                           '\x33', '\x63', '\xE3', '\x22', '\x24', '\x7F'};
    EXPECT_EQ(name_length(none), 12u);
}
} // namespace
