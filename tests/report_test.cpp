#include "report.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberText, HasASignPlaceAndNoLeadingZero)
{
    const std::pair<std::int16_t, std::string_view> cases[] = {
        {0, " 0"},       {6, " 6"},         {9, " 9"},  {12, " 12"},
        {2024, " 2024"}, {32767, " 32767"}, {-1, "-1"}, {-32768, "-32768"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(numberText(value).view(), text) << value;
}

TEST(TodayText, IsMonthDayYearWithLeadingZeros)
{
    const std::pair<CalendarDate, std::string_view> cases[] = {
        {{2024, 12, 21}, "12-21-2024"}, {{2025, 1, 5}, "01-05-2025"},
        {{999, 7, 4}, "07-04-0999"},    {{9999, 12, 31}, "12-31-9999"},
        {{2024, 13, 32}, "13-32-2024"}, // shown as the system gave it, then rejected
        {{0, 0, 0}, "00-00-0000"},      // no date at all
        {{10000, 1, 1}, "00-00-0000"},  // no longer four digits
        {{-1, 1, 1}, "00-00-0000"},     {{2024, 100, 1}, "00-00-0000"},
        {{2024, 1, -1}, "00-00-0000"},
    };
    for (const auto& [date, text] : cases)
        EXPECT_EQ(todayText(date).view(), text)
            << date.year << '-' << date.month << '-' << date.day;
}

TEST(FieldValue, ReadsDigitsByPosition)
{
    EXPECT_EQ(fieldValue("12-21-2024", 6, 4), 2024);
    EXPECT_EQ(fieldValue("12-21-2024", 3, 2), 21);
    EXPECT_EQ(fieldValue("12-21-2024", 0, 2), 12);
    EXPECT_EQ(fieldValue("01-05-0099", 6, 4), 99);
    EXPECT_EQ(fieldValue("01-05-0099", 3, 2), 5);
    EXPECT_EQ(fieldValue("00-00-0000", 0, 2), 0);
    EXPECT_EQ(fieldValue("00-00-9999", 6, 4), 9999);
}

TEST(DateLine, KeepsTheMonthsSignPlaceOnly)
{
    struct Case {
        std::string_view name;
        std::int16_t month, day, year;
        std::string_view line;
    };
    const Case cases[] = {
        {"Sat", 12, 21, 2024, "Today is Sat  12/21/2024\r\n"},
        {"Sun", 1, 5, 2025, "Today is Sun  1/5/2025\r\n"},
        {"Mon", 1, 1, 0, "Today is Mon  1/1/0\r\n"},
        {"ERR", 0, 0, 0, "Today is ERR  0/0/0\r\n"},
        {"ERR", -1, -2, -3, "Today is ERR -1/-2/-3\r\n"},
        {"ERR", -32768, -32768, -32768, "Today is ERR -32768/-32768/-32768\r\n"}, // the longest
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateLine(c.name, c.month, c.day, c.year).view(), c.line) << c.line;
}

TEST(DayNumberLine, PutsTwoBlanksBeforeTheDigit)
{
    EXPECT_EQ(dayNumberLine(6).view(), " Day number  6\r\n");
    EXPECT_EQ(dayNumberLine(0).view(), " Day number  0\r\n");
    EXPECT_EQ(dayNumberLine(9).view(), " Day number  9\r\n");
    EXPECT_EQ(dayNumberLine(-32768).view(), " Day number -32768\r\n");
}

} // namespace
