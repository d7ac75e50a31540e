// SPDX-License-Identifier: MIT
// quendal: writes which day of the week today is, and ends with its number,
// 0 for Sunday to 6 for Saturday (9 when the system's date is unusable), as
// the exit status that a calling script tests. Arguments are ignored.

#include "platform.h"
#include "report.h"
#include "weekday.h"

using namespace std::literals;

int main()
{
    writeText("Quendal - today's day of the week\r\n"sv);

    const TodayText today = todayText(todayDate());
    const std::int16_t year = fieldValue(today, 6, 4);
    const std::int16_t day = fieldValue(today, 3, 2);
    const std::int16_t month = fieldValue(today, 0, 2);

    std::int16_t weekdayNumber;
    std::string_view weekdayName;
    computeWeekday(year, month, day, weekdayNumber, weekdayName);

    writeDateLine(weekdayName, month, day, year);
    writeDayNumberLine(weekdayNumber);
    endProcess(weekdayNumber);
}
