// The in-place writers of report fields, against texts worked out by hand: every length a number
// can have in its field, the century change of a date, and a '#' at every place of a name.
#include <gtest/gtest.h>

#include <string>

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
