// SPDX-License-Identifier: MIT
#include "weekday.h"
#include "weekday_sweep.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

using namespace std::chrono;

struct Result {
    std::int16_t number;
    std::string_view name;
};

Result weekdayOf(int year, int month, int day)
{
    Result result{-1, "?"};
    computeWeekday(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month),
                   static_cast<std::int16_t>(day), result.number, result.name);
    return result;
}

// The calendar's own answer, Sunday 0, for a day that may run past the end of
// its month: 31 February is 3 March, or 2 March in a leap year.
int calendarWeekday(int year, int month, int day)
{
    const sys_days first = std::chrono::year{year} / month / 1;
    return static_cast<int>(weekday{first + days{day - 1}}.c_encoding());
}

// The caller's variables cannot change: the inputs are taken as copies.
static_assert(
    std::is_same_v<decltype(computeWeekday), void(std::int16_t, std::int16_t, std::int16_t,
                                                  std::int16_t&, std::string_view&)>);

TEST(MonthTerm, IsTheFloorOfTheSinglePrecisionProduct)
{
    // In double, as the term is defined: 2.6f and 0.19f are both exact there,
    // and so are the product and the difference for every m.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(monthTerm(static_cast<std::int16_t>(m)),
                  std::floor(m * double{2.6f} - double{0.19f}))
            << "m = " << m;
}

TEST(ComputeWeekday, NamesTheDayOrRejectsTheDate)
{
    struct Case {
        int year, month, day;
        std::int16_t number;
        std::string_view name;
    };
    const Case cases[] = {
        {2024, 12, 21, 6, "Sat"}, // ordinary
        {2000, 1, 1, 6, "Sat"},   // January counts in the year before
        {2000, 2, 29, 2, "Tue"},  // leap day of a year divisible by 400
        {2000, 3, 1, 3, "Wed"},   // negative remainder, then 7 added
        {1900, 3, 1, 4, "Thu"},   // 1900 is no leap year
        {2025, 1, 5, 0, "Sun"},   // the lowest number
        {2099, 12, 31, 4, "Thu"},
        {99, 12, 31, 5, "Fri"},  // two-digit years are the 1900s
        {0, 1, 1, 1, "Mon"},     // 1900-01-01, computed in 1899
        {2024, 2, 31, 6, "Sat"}, // as 2024-03-02
        {2024, 4, 31, 3, "Wed"}, // as 2024-05-01
        {2024, 13, 1, 9, "ERR"},
        {2024, 0, 1, 9, "ERR"},
        {2024, -1, 1, 9, "ERR"},
        {2024, 1, 0, 9, "ERR"},
        {2024, 1, 32, 9, "ERR"},
        {-1, 1, 1, 9, "ERR"},
        {-32768, -32768, -32768, 9, "ERR"},
        {32767, 12, 31, 0, "Sun"}, // the largest year still computes
    };
    for (const Case& c : cases) {
        const Result result = weekdayOf(c.year, c.month, c.day);
        EXPECT_EQ(result.number, c.number) << c.year << '-' << c.month << '-' << c.day;
        EXPECT_EQ(result.name, c.name) << c.year << '-' << c.month << '-' << c.day;
    }
}

TEST(ComputeWeekday, AgreesWithTheGregorianCalendarOnEveryDate)
{
    // Beyond the four-digit years too: any 16-bit overflow on the way would
    // show as a wrong day there first.
    constexpr std::string_view names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    int wrong = 0;
    for (int year = 100; year <= 32767; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= 31; ++day) {
                const Result result = weekdayOf(year, month, day);
                const int expected = calendarWeekday(year, month, day);
                if (result.number != expected || result.name != names[expected]) {
                    ADD_FAILURE() << year << '-' << month << '-' << day << " gave " << result.number
                                  << ' ' << result.name << ", not " << expected;
                    if (++wrong == 10)
                        return;
                }
            }
}

TEST(ComputeWeekday, ReadsTwoDigitYearsAsTheNineteenHundreds)
{
    for (int year = 0; year <= 99; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= 31; ++day)
                ASSERT_EQ(weekdayOf(year, month, day).number,
                          calendarWeekday(1900 + year, month, day))
                    << year << '-' << month << '-' << day;
}

TEST(WeekdaySweep, FoldsInOrderWhatACalendarOfItsOwnGives)
{
    // The sweep's inputs and digest, from std::chrono's calendar and the
    // rejection rule, folded by FNV-1a in the sweep's order: a sweep that
    // left inputs out, or folded in another order, differs.
    constexpr std::string_view dayNames = "SunMonTueWedThuFriSat";
    std::uint32_t inputs = 0;
    std::uint32_t digest = 2166136261U;
    const auto fold = [&](unsigned byte) { digest = (digest ^ (byte & 0xffU)) * 16777619U; };
    for (int year = -2; year <= 10001; ++year)
        for (int month = -1; month <= 13; ++month)
            for (int day = -1; day <= 32; ++day) {
                unsigned number = 9;
                std::string_view name = "ERR";
                if (year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
                    // A day past its month's end runs into the next month.
                    const sys_days date =
                        sys_days(std::chrono::year(year < 100 ? 1900 + year : year) /
                                 std::chrono::month(static_cast<unsigned>(month)) /
                                 std::chrono::day(1)) +
                        days(day - 1);
                    number = weekday(date).c_encoding();
                    name = dayNames.substr(3 * number, 3);
                }
                fold(number);
                fold(number >> 8);
                for (const char c : name)
                    fold(static_cast<unsigned char>(c));
                ++inputs;
            }
    EXPECT_EQ(inputs, 10004U * 15U * 34U);
    const SweepResult sweep = sweepWeekdays();
    EXPECT_EQ(sweep.inputs, inputs);
    EXPECT_EQ(sweep.digest, digest);
}

} // namespace
