// SPDX-License-Identifier: MIT
// The report: today's date as the text "MM-DD-YYYY", and the two lines that
// tell its weekday, written piece by piece through writeText. No heap and no
// library: every text is held in place.
#pragma once

#include "platform.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct TodayText {
    char chars[10];
    std::string_view view() const { return {chars, sizeof chars}; }
};

// "MM-DD-YYYY". A date whose fields do not fit their digits is no date the
// report can show: it becomes "00-00-0000", which the weekday calculation
// rejects.
TodayText todayText(CalendarDate date);

// The decimal number of count characters of todayText from position.
std::int16_t fieldValue(const TodayText& todayText, std::size_t position, std::size_t count);

// "Today is Sat  12/21/2024\r\n". Numbers are written as number texts: a
// sign place, blank unless the value is negative, then the digits with no
// leading zero. The month keeps its sign place, hence two blanks after the
// name; the day and the year lose it.
void writeDateLine(std::string_view weekdayName, std::int16_t month, std::int16_t day,
                   std::int16_t year);

// " Day number  6\r\n": the number text of weekdayNumber.
void writeDayNumberLine(std::int16_t weekdayNumber);
