// SPDX-License-Identifier: MIT
#include "zone.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace {

constexpr std::int64_t secondsPerDay = 24 * 60 * 60;

// Instants further than this from 1970, about a billion years, have no date
// and no summer time: every sum below then stays well within 64 bits.
constexpr std::int64_t farthestInstant = std::int64_t{1} << 55;

// ---- The proleptic Gregorian calendar, by Howard Hinnant's algorithms:
// days since 1970-01-01 and back.

std::int64_t floorDivide(std::int64_t dividend, std::int64_t divisor)
{
    return dividend / divisor - (dividend % divisor < 0);
}

std::int64_t daysFromCivil(std::int64_t year, std::int32_t month, std::int32_t day)
{
    year -= month <= 2; // the year from March
    const std::int64_t era = floorDivide(year, 400);
    const std::int64_t yearOfEra = year - era * 400; // 0..399
    const std::int64_t dayOfYear =
        (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1; // 0..365
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468; // dayOfEra 0..146096
}

CalendarDate civilFromDays(std::int64_t days)
{
    days += 719468; // from 0000-03-01
    const std::int64_t era = floorDivide(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097; // 0..146096
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365; // 0..399
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153; // 0..11; dayOfYear 0..365
    const auto day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);    // 1..31
    const auto month = static_cast<int>(monthFromMarch + (monthFromMarch < 10 ? 3 : -9)); // 1..12
    // Within int: farthestInstant is some 1.1e9 years.
    return {static_cast<int>(yearOfEra + era * 400 + (month <= 2)), month, day};
}

bool isLeapYear(std::int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::int32_t daysInMonth(std::int64_t year, std::int32_t month)
{
    constexpr std::int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1] + (month == 2 && isLeapYear(year));
}

// ---- A TZ rule's summer time.

// The day, counted from 1970-01-01, of a change in a year.
std::int64_t dayOfChange(const RuleChange& change, std::int64_t year)
{
    const std::int64_t january1 = daysFromCivil(year, 1, 1);
    if (change.form == 'J')
        return january1 + change.day - 1 + (change.day >= 60 && isLeapYear(year));
    if (change.form == 'n')
        return january1 + change.day;
    const std::int64_t first = daysFromCivil(year, change.month, 1);
    // 0 (Sunday)..6; 1970-01-01 was a Thursday.
    const std::int64_t firstWeekday = first + 4 - floorDivide(first + 4, 7) * 7;
    std::int64_t day = (change.day - firstWeekday + 7) % 7 + 7 * (change.week - 1); // 0..34
    if (day >= daysInMonth(year, change.month))
        day -= 7; // the fifth, where the month has only four
    return first + day;
}

// The UTC offset that a rule gives at an instant.
std::int32_t offsetOf(const ZoneRule& rule, std::int64_t instant)
{
    if (!rule.hasSummer || instant < -farthestInstant || instant > farthestInstant)
        return rule.standard;
    // Each year's summer time runs from its start to its end; where it ends
    // before it starts, as south of the equator, the year's standard time
    // runs from the end to the start instead, and summer time the rest. A
    // change's time, up to 167 hours, may take it into another year, so the
    // years about the instant's are each asked: summer time that lasts a
    // year or more is there all the time, and summer time that ends as it
    // starts never comes.
    const std::int64_t year =
        civilFromDays(floorDivide(instant + rule.standard, secondsPerDay)).year;
    bool southern = false;
    for (std::int64_t y = year - 2; y <= year + 1; ++y) {
        const std::int64_t start =
            dayOfChange(rule.start, y) * secondsPerDay + rule.start.time - rule.standard;
        const std::int64_t end =
            dayOfChange(rule.end, y) * secondsPerDay + rule.end.time - rule.summer;
        if (start < end && start <= instant && instant < end)
            return rule.summer;
        if (end < start && end <= instant && instant < start)
            return rule.standard;
        southern = southern || end < start;
    }
    return southern ? rule.summer : rule.standard;
}

// ---- Reading a TZ rule: "std offset [dst [offset] [,start[/time],end[/time]]]".

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Takes c off the front of text, where it is there.
bool skip(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

// A number of one digit or more, leading zeros and all, at most most.
bool readNumber(std::string_view& text, std::int32_t most, std::int32_t& number)
{
    if (text.empty() || !isDigit(text.front()))
        return false;
    number = 0;
    for (; !text.empty() && isDigit(text.front()); text.remove_prefix(1))
        if ((number = number * 10 + (text.front() - '0')) > most)
            return false;
    return true;
}

// A zone's name: three letters or more, or between < and > three or more
// letters, digits, + and -.
bool readName(std::string_view& text)
{
    const bool quoted = skip(text, '<');
    std::size_t length = 0;
    while (length < text.size() &&
           (isLetter(text[length]) ||
            (quoted && (isDigit(text[length]) || text[length] == '+' || text[length] == '-'))))
        ++length;
    text.remove_prefix(length);
    return length >= 3 && (!quoted || skip(text, '>'));
}

// [+-]hh[:mm[:ss]], its hours at most mostHours: seconds, negative after a -.
bool readTime(std::string_view& text, std::int32_t mostHours, std::int32_t& seconds)
{
    const bool negative = skip(text, '-');
    if (!negative)
        skip(text, '+');
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t rest = 0;
    if (!readNumber(text, mostHours, hours) ||
        (skip(text, ':') &&
         (!readNumber(text, 59, minutes) || (skip(text, ':') && !readNumber(text, 59, rest)))))
        return false;
    seconds = (hours * 60 + minutes) * 60 + rest;
    if (negative)
        seconds = -seconds;
    return true;
}

// Jn, n or Mm.w.d, then /time unless it is 02:00, the time RFC 8536 lets
// run from -167 to 167 hours.
bool readChange(std::string_view& text, RuleChange& change)
{
    change = {};
    if (skip(text, 'J')) {
        change.form = 'J';
        if (!readNumber(text, 365, change.day) || change.day < 1)
            return false;
    } else if (skip(text, 'M')) {
        if (!readNumber(text, 12, change.month) || change.month < 1 || !skip(text, '.') ||
            !readNumber(text, 5, change.week) || change.week < 1 || !skip(text, '.') ||
            !readNumber(text, 6, change.day))
            return false;
    } else {
        change.form = 'n';
        if (!readNumber(text, 365, change.day))
            return false;
    }
    return !skip(text, '/') || readTime(text, 167, change.time);
}

// A whole rule; datesGiven, whether it gives its summer time's dates.
// Without them, they are the United States' since 2007.
bool readRule(std::string_view text, ZoneRule& rule, bool& datesGiven)
{
    rule = {};
    datesGiven = false;
    std::int32_t westOfUtc = 0; // as POSIX writes offsets
    if (!readName(text) || !readTime(text, 24, westOfUtc))
        return false;
    rule.standard = -westOfUtc;
    if (text.empty())
        return true;
    if (!readName(text))
        return false;
    rule.hasSummer = true;
    rule.summer = rule.standard + 60 * 60;
    if (!text.empty() && text.front() != ',') {
        if (!readTime(text, 24, westOfUtc))
            return false;
        rule.summer = -westOfUtc;
    }
    rule.start.month = 3;
    rule.start.week = 2;
    rule.end.month = 11;
    rule.end.week = 1;
    if (text.empty())
        return true;
    datesGiven = true;
    return skip(text, ',') && readChange(text, rule.start) && skip(text, ',') &&
           readChange(text, rule.end) && text.empty();
}

// ---- Reading TZif data.

inline std::uint32_t unsigned32(const unsigned char* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

inline std::int32_t signed32(const unsigned char* bytes)
{
    return static_cast<std::int32_t>(unsigned32(bytes));
}

inline std::int64_t signed64(const unsigned char* b)
{
    return static_cast<std::int64_t>(std::uint64_t{b[0]} << 56 | std::uint64_t{b[1]} << 48 |
                                     std::uint64_t{b[2]} << 40 | std::uint64_t{b[3]} << 32 |
                                     std::uint64_t{b[4]} << 24 | std::uint64_t{b[5]} << 16 |
                                     std::uint64_t{b[6]} << 8 | b[7]);
}

std::int64_t timeOf(const unsigned char* bytes, unsigned timeSize)
{
    return timeSize == 8 ? signed64(bytes) : signed32(bytes);
}

constexpr std::size_t headerSize = 44;

// A header's counts, in the file's order, 64 bits wide so that no sum of
// them overflows.
struct Counts {
    std::uint64_t isUt, isStandard, leaps, transitions, types, characters;
};

Counts countsOf(const unsigned char* header)
{
    const unsigned char* count = header + 20;
    return {unsigned32(count),      unsigned32(count + 4),  unsigned32(count + 8),
            unsigned32(count + 12), unsigned32(count + 16), unsigned32(count + 20)};
}

// The size of the data block after a header.
std::uint64_t blockSize(const Counts& c, unsigned timeSize)
{
    return c.transitions * (timeSize + 1) + c.types * 6 + c.characters + c.leaps * (timeSize + 4) +
           c.isStandard + c.isUt;
}

// Whether a data block holds what RFC 9636 lets it hold: at least one type;
// transitions in ascending order, each to a type there is; offsets within
// -25 h and +26 h; summer-time flags and the other flags 0 or 1, a type's
// transitions in UT only where they are in standard time too; each
// abbreviation within the characters, the last of which ends one; leap
// seconds in ascending order, each correction one second from the one
// before or the same (where it says when the table expires). The first
// correction may be any, where the table is cut at its start.
template <unsigned timeSize>
bool isSound(const unsigned char* p, const Counts& c) // times timeSize bytes wide
{
    if (c.types == 0 || (c.isStandard != 0 && c.isStandard != c.types) ||
        (c.isUt != 0 && c.isUt != c.types))
        return false;
    // Loops without a branch, which the compiler unrolls: a table may have
    // hundreds of transitions.
    bool ascending = true;
    for (std::uint64_t i = 1; i < c.transitions; ++i)
        ascending &= timeOf(p + i * timeSize, timeSize) > timeOf(p + (i - 1) * timeSize, timeSize);
    p += c.transitions * timeSize;
    unsigned char highestType = 0;
    for (std::uint64_t i = 0; i < c.transitions; ++i)
        highestType = std::max(highestType, p[i]);
    if (!ascending || (c.transitions > 0 && highestType >= c.types))
        return false;
    p += c.transitions;
    for (std::uint64_t i = 0; i < c.types; ++i, p += 6)
        if (signed32(p) < -89999 || signed32(p) > 93599 || p[4] > 1 || p[5] >= c.characters)
            return false;
    if (p[c.characters - 1] != '\0')
        return false;
    p += c.characters;
    const std::size_t leapSize = timeSize + 4;
    for (std::uint64_t i = 1; i < c.leaps; ++i) {
        const unsigned char* leap = p + i * leapSize;
        const std::int64_t step =
            std::int64_t{signed32(leap + timeSize)} - signed32(leap - leapSize + timeSize);
        if (timeOf(leap, timeSize) <= timeOf(leap - leapSize, timeSize) || step < -1 || step > 1)
            return false;
    }
    p += c.leaps * leapSize;
    for (std::uint64_t i = 0; i < c.isStandard + c.isUt; ++i)
        if (p[i] > 1)
            return false;
    const unsigned char* const isUt = p + c.isStandard;
    for (std::uint64_t i = 0; i < c.isUt; ++i)
        if (isUt[i] == 1 && (c.isStandard == 0 || p[i] == 0))
            return false;
    return true;
}

// The rule of a footer, "\nEST5EDT,M3.2.0,M11.1.0\n": whether there is one,
// whole between its two line ends. What follows them is no part of it.
bool readFooter(std::span<const unsigned char> footer, ZoneRule& rule)
{
    if (footer.empty() || footer[0] != '\n')
        return false;
    std::size_t end = 1;
    while (end < footer.size() && footer[end] != '\n')
        ++end;
    if (end == footer.size())
        return false;
    bool datesGiven = false;
    return readRule({reinterpret_cast<const char*>(footer.data()) + 1, end - 1}, rule, datesGiven);
}

} // namespace

Zone Zone::ofData(std::span<const unsigned char> data)
{
    // Where the data hold a header; its bytes, counted in 64 bits until they
    // are found to lie within the data.
    const auto headerAt = [data](std::uint64_t at) -> const unsigned char* {
        if (at + headerSize > data.size())
            return nullptr;
        const unsigned char* header = data.data() + static_cast<std::size_t>(at);
        return header[0] == 'T' && header[1] == 'Z' && header[2] == 'i' && header[3] == 'f'
                   ? header
                   : nullptr;
    };
    const unsigned char* header = headerAt(0);
    if (header == nullptr)
        return {};
    // Version 1 is a block of 32-bit times alone. Version 2 and every later
    // one, which a reader takes as the latest it knows, repeat it with
    // 64-bit times, then give the rule for the instants after the table.
    const bool version1 = header[4] == '\0';
    Counts counts = countsOf(header);
    unsigned timeSize = 4;
    if (!version1) {
        header = headerAt(headerSize + blockSize(counts, 4));
        if (header == nullptr)
            return {};
        counts = countsOf(header);
        timeSize = 8;
    }
    const unsigned char* const block = header + headerSize;
    const std::uint64_t blockEnd =
        static_cast<std::uint64_t>(block - data.data()) + blockSize(counts, timeSize);
    const auto isSoundBlock = timeSize == 8 ? isSound<8> : isSound<4>;
    if (blockEnd > data.size() || !isSoundBlock(block, counts))
        return {};

    // Every count and place is within the data from here on.
    Zone zone;
    zone.timeSize = timeSize;
    zone.transitions = static_cast<std::uint32_t>(counts.transitions);
    zone.times = block;
    zone.typeIndexes = zone.times + zone.transitions * timeSize;
    zone.types = zone.typeIndexes + zone.transitions;
    zone.leapCount = static_cast<std::uint32_t>(counts.leaps);
    zone.leaps = zone.types + static_cast<std::size_t>(counts.types * 6 + counts.characters);
    if (!version1)
        zone.footer = data.subspan(static_cast<std::size_t>(blockEnd));
    return zone;
}

Zone Zone::ofRule(std::string_view rule, std::span<const unsigned char> posixRules)
{
    Zone zone;
    bool datesGiven = false;
    if (!readRule(rule, zone.rule, datesGiven))
        return {};
    if (zone.rule.hasSummer && !datesGiven) {
        ZoneRule defaults;
        if (readFooter(ofData(posixRules).footer, defaults) && defaults.hasSummer) {
            zone.rule.start = defaults.start;
            zone.rule.end = defaults.end;
        }
    }
    return zone;
}

std::int64_t Zone::timeAt(const unsigned char* bytes) const
{
    return timeOf(bytes, timeSize);
}

std::int64_t Zone::utcOffsetAt(std::int64_t instant) const
{
    if (types == nullptr)
        return offsetOf(rule, instant);
    // How many transitions have come: before the first, the first type is
    // in force; after the last, the rule, or without one, the last type.
    std::uint32_t come = 0;
    for (std::uint32_t rest = transitions; come < rest;) {
        const std::uint32_t middle = come + (rest - come) / 2;
        if (timeAt(times + std::size_t{middle} * timeSize) <= instant)
            come = middle + 1;
        else
            rest = middle;
    }
    ZoneRule footerRule;
    if (come == transitions && readFooter(footer, footerRule))
        return offsetOf(footerRule, instant);
    return signed32(types + 6 * (come == 0 ? 0 : typeIndexes[come - 1]));
}

std::int64_t Zone::leapSecondsAt(std::int64_t instant) const
{
    // The correction of the last record that has come.
    for (std::uint32_t i = leapCount; i-- > 0;) {
        const unsigned char* record = leaps + std::size_t{i} * (timeSize + 4);
        if (timeAt(record) <= instant)
            return signed32(record + timeSize);
    }
    return 0;
}

std::int64_t Zone::offsetAt(std::int64_t instant) const
{
    return utcOffsetAt(instant) - leapSecondsAt(instant);
}

CalendarDate localDate(const Zone& zone, std::int64_t instant)
{
    if (instant < -farthestInstant || instant > farthestInstant)
        return {};
    return civilFromDays(floorDivide(instant + zone.offsetAt(instant), secondsPerDay));
}
