// The stamps' texts: a date only where the word names a calendar day, a time as its bits are
// stored, and a timestamp only where both are valid.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "catalog/field_texts.hpp"
#include "support/library_builder.hpp"

namespace {
std::optional<std::string> text_of(const std::optional<field_text>& t) {
    return t ? std::optional<std::string>(std::string(t->view())) : std::nullopt;
}
} // namespace

TEST(stamp_texts, dates_times_and_timestamps_apart) {
    using fixture::pack_date;
    using fixture::pack_time;
    struct {
        std::uint16_t date, time;
        std::optional<std::string> date_text;
        std::string time_text;
        std::optional<std::string> stamp;
    } cases[] = {
        {pack_date(1991, 3, 14), pack_time(10, 22), "1991-03-14", "10:22", "1991-03-14T10:22:00"},
        // The hour and minute bits hold up to 31 and 63: shown as stored, the date kept.
        {0xC150, pack_time(25, 44), "1996-10-16", "25:44", std::nullopt},
        {pack_date(2027, 12, 31), pack_time(23, 60), "2027-12-31", "23:60", std::nullopt},
        {pack_date(1999, 1, 1), pack_time(31, 63), "1999-01-01", "31:63", std::nullopt},
        // The time mark above the minute and hour is no part of the time.
        {pack_date(2000, 2, 29), pack_time(0, 0, 31), "2000-02-29", "00:00", "2000-02-29T00:00:00"},
        // Words that name no calendar day: the time is still shown.
        {pack_date(1900, 2, 29), pack_time(8, 5), std::nullopt, "08:05", std::nullopt},
        {pack_date(1991, 0, 1), pack_time(8, 5), std::nullopt, "08:05", std::nullopt},
        {pack_date(1991, 13, 1), pack_time(8, 5), std::nullopt, "08:05", std::nullopt},
        {pack_date(1991, 4, 31), pack_time(8, 5), std::nullopt, "08:05", std::nullopt},
        {0, 0, std::nullopt, "00:00", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.date) + " " + std::to_string(c.time));
        EXPECT_EQ(text_of(date_text(c.date)), c.date_text);
        EXPECT_EQ(std::string(time_text(c.time).view()), c.time_text);
        EXPECT_EQ(text_of(stamp_text(c.date, c.time)), c.stamp);
        EXPECT_EQ(calendar_day(c.date), c.date_text.has_value());
    }
}

// Every date word against the calendar's own rule, leap years and all.
TEST(stamp_texts, every_date_word_is_a_calendar_day_exactly_when_the_calendar_has_it) {
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        std::chrono::year_month_day day{std::chrono::year(1900 + static_cast<int>(word >> 9)),
                                        std::chrono::month(word >> 5 & 0xF),
                                        std::chrono::day(word & 0x1F)};
        ASSERT_EQ(calendar_day(static_cast<std::uint16_t>(word)), day.ok()) << word;
    }
}
