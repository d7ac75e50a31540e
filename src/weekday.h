// SPDX-License-Identifier: MIT
// The day of the week of a calendar date.
#pragma once

#include <cstdint>
#include <string_view>

// Sets weekdayNumber to 0 (Sunday) .. 6 (Saturday) and weekdayName to its
// three-letter English name. A date outside the accepted ranges (year below
// 0, month outside 1..12, day outside 1..31) gives 9 and "ERR". Years 0..99
// stand for 1900..1999. The day is not checked against its month's length:
// 31 February is the weekday of 2 or 3 March.
void computeWeekday(std::int16_t year, std::int16_t month, std::int16_t day,
                    std::int16_t& weekdayNumber, std::string_view& weekdayName);

// The month term of the congruence for the shifted month m, 1 (March) ..
// 12 (February): the floor of m × 2.6f − 0.19f, computed exactly in integers.
std::int16_t monthTerm(std::int16_t m);
