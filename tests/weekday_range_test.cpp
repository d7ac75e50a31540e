// SPDX-License-Identifier: MIT
// Every input of the signed 16-bit range that matters, run with the weekday
// calculation built under UndefinedBehaviorSanitizer, which ends the run at
// the first overflow or out-of-range conversion.

#include "weekday.h"

#include <gtest/gtest.h>

namespace {

TEST(ComputeWeekdayRange, EveryInputGivesADayOrTheRejection)
{
    constexpr std::string_view dayNames = "SunMonTueWedThuFriSat";
    long faults = 0;
    for (int year = -32768; year <= 32767; ++year)
        for (int month = -1; month <= 13; ++month)
            for (int day = -1; day <= 32; ++day) {
                std::int16_t number = -1;
                std::string_view name = "?";
                computeWeekday(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month),
                               static_cast<std::int16_t>(day), number, name);
                const bool accepted =
                    year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
                const bool sound =
                    accepted ? number >= 0 && number <= 6 &&
                                   name == dayNames.substr(3 * static_cast<std::size_t>(number), 3)
                             : number == 9 && name == "ERR";
                if (!sound && ++faults <= 10)
                    ADD_FAILURE() << year << '-' << month << '-' << day << " gave " << number << ' '
                                  << name;
            }
    EXPECT_EQ(faults, 0);
}

} // namespace
