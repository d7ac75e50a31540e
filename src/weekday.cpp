// SPDX-License-Identifier: MIT
// Gauss's weekday congruence for the Gregorian calendar, with the year
// started in March so that a leap day is the last day of its year.

#include "weekday.h"

#include <bit>
#include <cstdint>

namespace {

using namespace std::literals;

constexpr std::string_view dayNames = "SunMonTueWedThuFriSat";

// Single precision on purpose: with 2.6f the term for m = 2 would fall to 4
// under an offset of 0.2, so the offset is 0.19. Every term then lies at
// least 0.0099 above its integer, out of reach of any rounding.
constexpr float monthFactor = 2.6f;
constexpr float monthOffset = 0.19f;
static_assert(std::bit_cast<std::uint32_t>(monthFactor) == 0x40266666);
static_assert(std::bit_cast<std::uint32_t>(monthOffset) == 0x3E428F5C);

// A float is exactly significand × 2^exponent, with a 24-bit significand.
struct ExactFloat {
    std::int32_t significand;
    int exponent;
};

constexpr ExactFloat exactly(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const auto fraction = static_cast<std::int32_t>(bits & 0x7FFFFF);
    const auto biasedExponent = static_cast<int>(bits >> 23 & 0xFF);
    return {fraction | 0x800000, biasedExponent - 127 - 23};
}

// Both constants over the finer one's power of two, 2^26: m × 2.6f − 0.19f
// is then a fraction of whole numbers, exact in 32-bit integers, and its
// floor a shift. No floating point at all, so no coprocessor either.
constexpr ExactFloat factor = exactly(monthFactor); // 10905190 × 2^-22
constexpr ExactFloat offset = exactly(monthOffset); // 12750684 × 2^-26
static_assert(offset.exponent < factor.exponent);
constexpr int termShift = -offset.exponent; // 26
constexpr std::int32_t factorNumerator = factor.significand << (factor.exponent - offset.exponent);
constexpr std::int32_t offsetNumerator = offset.significand;
static_assert(factorNumerator <= INT32_MAX / 12, "m × the factor must fit 32 bits up to m = 12");

bool isAccepted(std::int16_t year, std::int16_t month, std::int16_t day)
{
    return year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

} // namespace

std::int16_t monthTerm(std::int16_t m)
{
    // m >= 1 keeps the numerator positive, so the shift is its floor.
    return static_cast<std::int16_t>((m * factorNumerator - offsetNumerator) >> termShift);
}

void computeWeekday(std::int16_t year, std::int16_t month, std::int16_t day,
                    std::int16_t& weekdayNumber, std::string_view& weekdayName)
{
    weekdayNumber = 9;
    weekdayName = "ERR"sv;
    if (!isAccepted(year, month, day))
        return;

    if (year < 100)
        year = static_cast<std::int16_t>(year + 1900); // 0..99 stand for 1900..1999

    // March is month 1 and February month 12 of the year before.
    auto m = static_cast<std::int16_t>(month - 2);
    if (m < 1) {
        m = static_cast<std::int16_t>(m + 12);
        year = static_cast<std::int16_t>(year - 1);
    }
    const auto century = static_cast<std::int16_t>(year / 100); // >= 0, as year >= 99
    const auto y = static_cast<std::int16_t>(year % 100);       // 0..99

    const std::int16_t term = monthTerm(m); // 2..31
    // A sum of whole numbers: integers give it exactly. 3..185.
    const auto t = static_cast<std::int16_t>(term + day + y + y / 4);
    // century >= 0, so a shift gives its quarter; century / 4 would cost a
    // second division, which quendal.com has no room for. The dividend is
    // negative for small t (-34 for the 1900s), so r is -6..6.
    const auto r = static_cast<std::int16_t>(((century >> 2) + t - century - century) % 7);

    weekdayNumber = static_cast<std::int16_t>(r < 0 ? r + 7 : r); // 0..6
    weekdayName = {dayNames.data() + weekdayNumber * 3, 3};
}
