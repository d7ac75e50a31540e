// SPDX-License-Identifier: MIT
// Every input of computeWeekday that matters, folded into one digest: each
// accepted date of the years 0 to 9999 and every edge of the rejection
// around them. Freestanding, so that every system's build of the
// calculation can run it, down to the 16-bit one.
#pragma once

#include "weekday.h"

#include <cstdint>

struct SweepResult {
    std::uint32_t inputs;
    std::uint32_t digest; // FNV-1a over each result's number and name
};

inline SweepResult sweepWeekdays()
{
    SweepResult result{0, 2166136261U};
    const auto fold = [&](std::uint8_t byte) {
        result.digest = (result.digest ^ byte) * 16777619U;
    };
    for (int year = -2; year <= 10001; ++year)
        for (int month = -1; month <= 13; ++month)
            for (int day = -1; day <= 32; ++day) {
                std::int16_t number = -1;
                std::string_view name;
                computeWeekday(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month),
                               static_cast<std::int16_t>(day), number, name);
                fold(static_cast<std::uint8_t>(number));
                fold(static_cast<std::uint8_t>(static_cast<std::uint16_t>(number) >> 8));
                for (char c : name)
                    fold(static_cast<std::uint8_t>(c));
                ++result.inputs;
            }
    return result;
}
