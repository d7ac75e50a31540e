#include "report.h"

namespace {

constexpr std::string_view lineEnd = "\r\n"; // on every system, so the bytes never differ

template <std::size_t capacity>
void appendDigits(FixedText<capacity>& text, int value, std::size_t width)
{
    char digits[4];
    for (std::size_t place = width; place-- > 0; value /= 10)
        digits[place] = static_cast<char>('0' + value % 10);
    text.append({digits, width});
}

// A number text without its sign place when that is a blank.
std::string_view withoutSignBlank(const NumberText& text)
{
    std::string_view digits = text.view();
    if (digits.front() == ' ')
        digits.remove_prefix(1);
    return digits;
}

} // namespace

NumberText numberText(std::int16_t value)
{
    // Wider than 16 bits, so that -32768 has a magnitude.
    std::int32_t magnitude = value < 0 ? -std::int32_t{value} : value;
    char digits[5];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    NumberText text;
    text.append(value < 0 ? '-' : ' ');
    while (count > 0)
        text.append(digits[--count]);
    return text;
}

TodayText todayText(CalendarDate date)
{
    const bool fits = date.month >= 0 && date.month <= 99 && date.day >= 0 && date.day <= 99 &&
                      date.year >= 0 && date.year <= 9999;
    if (!fits)
        date = {};

    TodayText text;
    appendDigits(text, date.month, 2);
    text.append('-');
    appendDigits(text, date.day, 2);
    text.append('-');
    appendDigits(text, date.year, 4);
    return text;
}

std::int16_t fieldValue(std::string_view todayText, std::size_t position, std::size_t count)
{
    std::int16_t value = 0; // four digits at most: 0..9999
    for (char digit : std::string_view{todayText.data() + position, count})
        value = static_cast<std::int16_t>(value * 10 + (digit - '0'));
    return value;
}

ReportLine dateLine(std::string_view weekdayName, std::int16_t month, std::int16_t day,
                    std::int16_t year)
{
    ReportLine line;
    line.append("Today is ");
    line.append(weekdayName);
    line.append(' ');
    line.append(numberText(month).view());
    line.append('/');
    line.append(withoutSignBlank(numberText(day)));
    line.append('/');
    line.append(withoutSignBlank(numberText(year)));
    line.append(lineEnd);
    return line;
}

ReportLine dayNumberLine(std::int16_t weekdayNumber)
{
    ReportLine line;
    line.append(" Day number ");
    line.append(numberText(weekdayNumber).view());
    line.append(lineEnd);
    return line;
}
