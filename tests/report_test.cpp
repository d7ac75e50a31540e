// SPDX-License-Identifier: MIT
#include "fake_platform.h"
#include "report.h"

#include <gtest/gtest.h>

namespace {

// Checks the date's text, the numbers read back from it by position, and the lines written from
// such numbers. The first two work on returned values; the line tests write one line, then compare
// what takeWrittenText gives before writing the next. Many inputs are no real dates, because these
// steps are held to field widths and signs, not to the calendar.
TEST(TodayText, IsMonthDayYearWithLeadingZeros)
{
    // One field too wide or negative zeroes the whole text: month 100 spoils 2024 and day 1 as
    // well, while 13 and 32 fit two digits and stay.
    const std::pair<CalendarDate, std::string_view> cases[] = {
        {{2024, 12, 21}, "12-21-2024"}, {{2025, 1, 5}, "01-05-2025"},
        {{999, 7, 4}, "07-04-0999"},    {{9999, 12, 31}, "12-31-9999"},
        {{2024, 13, 32}, "13-32-2024"}, // shown as the system gave it, then rejected
        {{2024, 1, 0}, "01-00-2024"},   {{2024, 0, 5}, "00-05-2024"},
        {{0, 0, 0}, "00-00-0000"},     // no date at all
        {{10000, 1, 1}, "00-00-0000"}, // no longer four digits
        {{-1, 1, 1}, "00-00-0000"},     {{2024, 100, 1}, "00-00-0000"},
        {{2024, 1, -1}, "00-00-0000"},
    };
    for (const auto& [date, text] : cases)
        EXPECT_EQ(todayText(date).view(), text)
            << date.year << '-' << date.month << '-' << date.day;
}

TEST(FieldValue, ReadsDigitsByPosition)
{
    // In "12-21-2024" the month starts at 0, the day at 3 and the year at 6; the second argument
    // is the digit count.
    const TodayText ordinary = todayText({2024, 12, 21});
    EXPECT_EQ(fieldValue(ordinary, 6, 4), 2024);
    EXPECT_EQ(fieldValue(ordinary, 3, 2), 21);
    EXPECT_EQ(fieldValue(ordinary, 0, 2), 12);

    const TodayText zeros = todayText({99, 1, 5});
    EXPECT_EQ(fieldValue(zeros, 6, 4), 99);
    EXPECT_EQ(fieldValue(zeros, 3, 2), 5);
    EXPECT_EQ(fieldValue(zeros, 0, 2), 1);

    EXPECT_EQ(fieldValue(todayText({9999, 99, 99}), 6, 4), 9999);
}

TEST(DateLine, KeepsTheMonthsSignPlaceOnly)
{
    struct Case {
        std::string_view name;
        std::int16_t month, day, year;
        std::string_view line;
    };
    // A month that is not negative has a blank where its minus would stand, so 12 follows two
    // blanks and -1 follows one. Day and year get no such place. -32768 is there because its
    // positive counterpart does not fit 16 bits.
    const Case cases[] = {
        {"Sat", 12, 21, 2024, "Today is Sat  12/21/2024\r\n"},
        {"Sun", 1, 5, 2025, "Today is Sun  1/5/2025\r\n"},
        {"Mon", 1, 1, 0, "Today is Mon  1/1/0\r\n"},
        {"ERR", 0, 0, 0, "Today is ERR  0/0/0\r\n"},
        {"ERR", 10, 20, 100, "Today is ERR  10/20/100\r\n"},
        {"ERR", -1, -2, -3, "Today is ERR -1/-2/-3\r\n"},
        {"ERR", -32768, -32768, -32768, "Today is ERR -32768/-32768/-32768\r\n"},
        {"ERR", 32767, 32767, 32767, "Today is ERR  32767/32767/32767\r\n"},
    };
    for (const Case& c : cases) {
        writeDateLine(c.name, c.month, c.day, c.year);
        EXPECT_EQ(takeWrittenText(), c.line);
    }
}

TEST(DayNumberLine, PutsTwoBlanksBeforeTheDigit)
{
    // The second blank is the sign's place, which the minus of -32768 takes.
    const std::pair<std::int16_t, std::string_view> cases[] = {
        {6, " Day number  6\r\n"},
        {0, " Day number  0\r\n"},
        {9, " Day number  9\r\n"},
        {-32768, " Day number -32768\r\n"},
    };
    for (const auto& [number, line] : cases) {
        writeDayNumberLine(number);
        EXPECT_EQ(takeWrittenText(), line);
    }
}

} // namespace
