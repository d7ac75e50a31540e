// SPDX-License-Identifier: MIT
// The three lines that quendal writes, as the tests expect them of a date,
// and the day that most tests run it on.
#pragma once

#include <string>

inline const std::string banner = "Quendal - today's day of the week\r\n";

// The report whose date line reads "Today is " dateLine and whose number
// is number.
inline std::string reportOf(const std::string& dateLine, int number)
{
    return banner + "Today is " + dateLine + "\r\n Day number  " + std::to_string(number) + "\r\n";
}

// The day that a test runs quendal on where any day would do, as faketime
// takes it: Saturday, 21 December 2024, at noon local time.
inline const std::string referenceDay = "@2024-12-21 12:00:00";
