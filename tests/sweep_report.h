// SPDX-License-Identifier: MIT
// What weekday_sweep writes, as this build of the calculation gives it.
#pragma once

#include "weekday_sweep.h"

#include <cstdio>
#include <string>

inline std::string sweepReport()
{
    const SweepResult result = sweepWeekdays();
    char text[48];
    std::snprintf(text, sizeof text, "%lu inputs, digest %lx\r\n",
                  static_cast<unsigned long>(result.inputs),
                  static_cast<unsigned long>(result.digest));
    return text;
}
