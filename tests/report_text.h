// SPDX-License-Identifier: MIT
// The three lines that quendal writes, as the tests expect them of a date.
#pragma once

#include <string>

inline const std::string banner = "Quendal - today's day of the week\r\n";

// The report whose date line reads "Today is " dateLine and whose number
// is number.
inline std::string reportOf(const std::string& dateLine, int number)
{
    return banner + "Today is " + dateLine + "\r\n Day number  " + std::to_string(number) + "\r\n";
}
