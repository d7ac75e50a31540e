// The text of the report: today's date as "MM-DD-YYYY", number texts and
// the three lines. It needs no heap and no library: every text is held in
// place, in a buffer sized for its longest value.
#pragma once

#include "platform.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

template <std::size_t capacity>
class FixedText {
  public:
    // What does not fit is dropped; every user sizes its buffer so that
    // nothing has to be.
    void append(char c)
    {
        if (length < capacity)
            chars[length++] = c;
    }
    void append(std::string_view piece)
    {
        for (char c : piece)
            append(c);
    }
    std::string_view view() const { return {chars, length}; }

  private:
    char chars[capacity];
    std::size_t length = 0;
};

using NumberText = FixedText<6>;  // "-32768"
using TodayText = FixedText<10>;  // "12-21-2024"
using ReportLine = FixedText<35>; // "Today is ERR -32768/-32768/-32768\r\n"

inline constexpr std::string_view bannerLine = "Quendal - today's day of the week\r\n";

// A sign place, blank unless the value is negative, then the digits with no
// leading zero: 12 is " 12", 0 is " 0".
NumberText numberText(std::int16_t value);

// "MM-DD-YYYY". A date whose fields do not fit their digits is no date the
// report can show: it becomes "00-00-0000", which the weekday calculation
// rejects.
TodayText todayText(CalendarDate date);

// The decimal number of count characters of todayText from position.
std::int16_t fieldValue(std::string_view todayText, std::size_t position, std::size_t count);

// "Today is Sat  12/21/2024\r\n": the month keeps the sign place of its
// number text, hence two blanks after the name.
ReportLine dateLine(std::string_view weekdayName, std::int16_t month, std::int16_t day,
                    std::int16_t year);

// " Day number  6\r\n"
ReportLine dayNumberLine(std::int16_t weekdayNumber);
