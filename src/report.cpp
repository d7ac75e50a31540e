// SPDX-License-Identifier: MIT
#include "report.h"

using namespace std::literals;

namespace {

// The digits of a value, after a "-" when it is negative.
class NumberDigits {
public:
    explicit NumberDigits(std::int16_t value)
    {
        // Wider than 16 bits, so that -32768 has a magnitude too.
        std::int32_t magnitude = value < 0 ? -std::int32_t{value} : value;
        do {
            chars[--start] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            chars[--start] = '-';
    }
    std::string_view view() const { return {chars + start, sizeof chars - start}; }

private:
    char chars[6]; // "-32768"
    std::size_t start = sizeof chars;
};

// A number text without its sign place when that is a blank: "21", "-5".
void writeNumber(std::int16_t value)
{
    writeText(NumberDigits{value}.view());
}

// A number text: its sign place, then its digits: " 21", "-5".
void writeNumberText(std::int16_t value)
{
    if (value >= 0)
        writeText(" "sv);
    writeNumber(value);
}

} // namespace

TodayText todayText(CalendarDate date)
{
    const bool fits = date.month >= 0 && date.month <= 99 && date.day >= 0 && date.day <= 99 &&
                      date.year >= 0 && date.year <= 9999;
    if (!fits)
        date = {};

    // The eight digits MMDDYYYY as one number, put in from the right.
    auto digits = static_cast<std::uint32_t>((date.month * 100 + date.day) * 10000 + date.year);
    TodayText text;
    for (std::size_t place = sizeof text.chars; place-- > 0;) {
        if (place == 2 || place == 5) {
            text.chars[place] = '-';
        } else {
            text.chars[place] = static_cast<char>('0' + digits % 10);
            digits /= 10;
        }
    }
    return text;
}

std::int16_t fieldValue(const TodayText& todayText, std::size_t position, std::size_t count)
{
    std::int16_t value = 0; // four digits at most: 0..9999
    for (char digit : std::string_view{todayText.chars + position, count})
        value = static_cast<std::int16_t>(value * 10 + (digit - '0'));
    return value;
}

// Every line ends in CR LF, on every system, so that the bytes never differ.

void writeDateLine(std::string_view weekdayName, std::int16_t month, std::int16_t day,
                   std::int16_t year)
{
    writeText("Today is "sv);
    writeText(weekdayName);
    writeText(" "sv);
    writeNumberText(month);
    writeText("/"sv);
    writeNumber(day);
    writeText("/"sv);
    writeNumber(year);
    writeText("\r\n"sv);
}

void writeDayNumberLine(std::int16_t weekdayNumber)
{
    writeText(" Day number "sv);
    writeNumberText(weekdayNumber);
    writeText("\r\n"sv);
}
