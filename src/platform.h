// SPDX-License-Identifier: MIT
// What the program needs of the system it runs on. Each system has one
// file that implements these three services, and nothing else.
#pragma once

#include <string_view>

struct CalendarDate {
    int year;
    int month; // 1 = January
    int day;
};

// Today's date in local time; {0, 0, 0} when the system cannot tell.
CalendarDate todayDate();

// Appends text to standard output, byte for byte, at the latest by the end
// of the process. A failed write goes unnoticed: the run carries on to the
// same exit status.
void writeText(std::string_view text);

// Ends the process, after the last of the text; a calling script sees the
// low 8 bits of status.
[[noreturn]] void endProcess(int status);
