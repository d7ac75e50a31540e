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

// The UTC offset that a rule gives at an instant. As the tz project's
// reference code lays a rule out, each year has its two changes in the order
// they come, a start to summer time and an end to it, unless its summer time
// lasts the year through (or ends as it starts); the latest change at or
// before the instant says which time is in force. A change's time, up to 167
// hours, may take it into another year, so the years about the instant's are
// each asked. Where none of them has a change, summer time lasts for ever.
// glibc's reader, and Go's and Python's, go by the instant's year alone, and
// part from this where a change's time takes it into another year, where
// summer time ends as it starts, and from the new year to the year's first
// change where the year before's came in the other order.
std::int32_t offsetOf(const ZoneRule& rule, std::int64_t instant)
{
    if (!rule.hasSummer || instant < -farthestInstant || instant > farthestInstant)
        return rule.standard;
    const std::int64_t year =
        civilFromDays(floorDivide(instant + rule.standard, secondsPerDay)).year;
    bool found = false;
    std::int64_t latest = 0;
    std::int32_t offset = rule.summer;
    const auto take = [&](std::int64_t change, std::int32_t after) {
        if (change <= instant && (!found || change >= latest)) {
            found = true;
            latest = change;
            offset = after;
        }
    };
    for (std::int64_t y = year - 2; y <= year + 1; ++y) {
        const std::int64_t start =
            dayOfChange(rule.start, y) * secondsPerDay + rule.start.time - rule.standard;
        const std::int64_t end =
            dayOfChange(rule.end, y) * secondsPerDay + rule.end.time - rule.summer;
        const std::int64_t yearLength = (isLeapYear(y) ? 366 : 365) * secondsPerDay;
        if (end < start) {
            take(end, rule.standard);
            take(start, rule.summer);
        } else if (start < end && end - start < yearLength) {
            take(start, rule.summer);
            take(end, rule.standard);
        }
    }
    return offset;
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

// Jn, n or Mm.w.d, then /time unless it is 02:00, the time that RFC 9636,
// 3.3.1, lets run from -167 to 167 hours.
ZoneFault readChange(std::string_view& text, RuleChange& change)
{
    change = {};
    if (skip(text, 'J')) {
        change.form = 'J';
        if (!readNumber(text, 365, change.day) || change.day < 1)
            return ZoneFault::ruleDate;
    } else if (skip(text, 'M')) {
        if (!readNumber(text, 12, change.month) || change.month < 1 || !skip(text, '.') ||
            !readNumber(text, 5, change.week) || change.week < 1 || !skip(text, '.') ||
            !readNumber(text, 6, change.day))
            return ZoneFault::ruleDate;
    } else {
        change.form = 'n';
        if (!readNumber(text, 365, change.day))
            return ZoneFault::ruleDate;
    }
    if (skip(text, '/') && !readTime(text, 167, change.time))
        return ZoneFault::ruleTime;
    return ZoneFault::none;
}

// A whole rule. Without dates, they are the United States' since 2007.
ZoneFault readRule(std::string_view text, ZoneRule& rule)
{
    rule = {};
    std::int32_t westOfUtc = 0; // as POSIX writes offsets
    if (!readName(text))
        return ZoneFault::ruleName;
    if (!readTime(text, 24, westOfUtc))
        return ZoneFault::ruleOffset;
    rule.standard = -westOfUtc;
    if (text.empty())
        return ZoneFault::none;
    if (!readName(text))
        return ZoneFault::ruleName;
    rule.hasSummer = true;
    rule.summer = rule.standard + 60 * 60;
    if (!text.empty() && text.front() != ',') {
        if (!readTime(text, 24, westOfUtc))
            return ZoneFault::ruleOffset;
        rule.summer = -westOfUtc;
    }
    rule.start.month = 3;
    rule.start.week = 2;
    rule.end.month = 11;
    rule.end.week = 1;
    if (text.empty())
        return ZoneFault::none;
    rule.datesGiven = true;
    if (!skip(text, ','))
        return ZoneFault::ruleForm;
    if (const ZoneFault fault = readChange(text, rule.start); fault != ZoneFault::none)
        return fault;
    if (!skip(text, ','))
        return ZoneFault::ruleForm;
    if (const ZoneFault fault = readChange(text, rule.end); fault != ZoneFault::none)
        return fault;
    return text.empty() ? ZoneFault::none : ZoneFault::ruleForm;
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

// Why a data block does not hold what RFC 9636 lets it hold; none where it
// does. Offsets beyond -25 h and +26 h, which it advises against, are read
// as they are: a date is a date however far from UTC.
template <unsigned timeSize>
ZoneFault faultOf(const unsigned char* p, const Counts& c) // times timeSize bytes wide
{
    // 3.1: typecnt MUST NOT be zero; isutcnt and isstdcnt MUST each be zero
    // or typecnt.
    if (c.types == 0)
        return ZoneFault::noTypes;
    if ((c.isStandard != 0 && c.isStandard != c.types) || (c.isUt != 0 && c.isUt != c.types))
        return ZoneFault::indicatorCount;
    // 3.2: transition times MUST be in strictly ascending order, and each
    // transition type MUST be less than typecnt. Loops without a branch,
    // which the compiler unrolls: a table may have hundreds of transitions.
    bool ascending = true;
    for (std::uint64_t i = 1; i < c.transitions; ++i)
        ascending &= timeOf(p + i * timeSize, timeSize) > timeOf(p + (i - 1) * timeSize, timeSize);
    if (!ascending)
        return ZoneFault::transitionOrder;
    p += c.transitions * timeSize;
    unsigned char highestType = 0;
    for (std::uint64_t i = 0; i < c.transitions; ++i)
        highestType = std::max(highestType, p[i]);
    if (c.transitions > 0 && highestType >= c.types)
        return ZoneFault::typePastTypes;
    p += c.transitions;
    // 3.2: utoff MUST NOT be -2**31; isdst MUST be 0 or 1; desigidx MUST be
    // less than charcnt; each designation ends in a NUL, the last too.
    for (std::uint64_t i = 0; i < c.types; ++i, p += 6) {
        if (signed32(p) == INT32_MIN)
            return ZoneFault::offsetMinimum;
        if (p[4] > 1)
            return ZoneFault::summerFlag;
        if (p[5] >= c.characters)
            return ZoneFault::designationPast;
    }
    if (p[c.characters - 1] != '\0')
        return ZoneFault::designationOpen;
    p += c.characters;
    // 3.2: leap-second occurrences MUST be in strictly ascending order, and
    // each correction one from the one before, or the same where the record
    // says when the table expires. The first may be any, where the table is
    // cut at its start.
    const std::size_t leapSize = timeSize + 4;
    for (std::uint64_t i = 1; i < c.leaps; ++i) {
        const unsigned char* leap = p + i * leapSize;
        if (timeOf(leap, timeSize) <= timeOf(leap - leapSize, timeSize))
            return ZoneFault::leapOrder;
        const std::int64_t step =
            std::int64_t{signed32(leap + timeSize)} - signed32(leap - leapSize + timeSize);
        if (step < -1 || step > 1)
            return ZoneFault::leapStep;
    }
    p += c.leaps * leapSize;
    // 3.2: standard/wall and UT/local indicators MUST be 0 or 1, and a UT
    // indicator of 1 MUST come with a standard/wall indicator of 1.
    for (std::uint64_t i = 0; i < c.isStandard + c.isUt; ++i)
        if (p[i] > 1)
            return ZoneFault::indicatorValue;
    const unsigned char* const isUt = p + c.isStandard;
    for (std::uint64_t i = 0; i < c.isUt; ++i)
        if (isUt[i] == 1 && (c.isStandard == 0 || p[i] == 0))
            return ZoneFault::utWithoutStandard;
    return ZoneFault::none;
}

// The rule of a footer, "\nEST5EDT,M3.2.0,M11.1.0\n", which RFC 9636, 3.3,
// ends the data with: whether it is one, from its first byte to the last.
// Bytes after its second line end make it none, as they do to the tz
// project's reader: no rule holds a line end.
bool readFooter(std::span<const unsigned char> footer, ZoneRule& rule)
{
    if (footer.size() < 2 || footer.front() != '\n' || footer.back() != '\n')
        return false;
    const std::string_view text{reinterpret_cast<const char*>(footer.data()) + 1,
                                footer.size() - 2};
    return readRule(text, rule) == ZoneFault::none;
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
        return Zone{ZoneFault::noHeader};
    // Version 1 is a block of 32-bit times alone. Version 2 and every later
    // one, which a reader takes as the latest it knows, repeat it with
    // 64-bit times, then give the rule for the instants after the table.
    const bool version1 = header[4] == '\0';
    Counts counts = countsOf(header);
    unsigned timeSize = 4;
    if (!version1) {
        header = headerAt(headerSize + blockSize(counts, 4));
        if (header == nullptr)
            return Zone{ZoneFault::noSecondHeader};
        counts = countsOf(header);
        timeSize = 8;
    }
    const unsigned char* const block = header + headerSize;
    const std::uint64_t blockEnd =
        static_cast<std::uint64_t>(block - data.data()) + blockSize(counts, timeSize);
    if (blockEnd > data.size())
        return Zone{ZoneFault::blockPastTheData};
    const auto blockFault = timeSize == 8 ? faultOf<8> : faultOf<4>;
    if (const ZoneFault fault = blockFault(block, counts); fault != ZoneFault::none)
        return Zone{fault};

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

Zone Zone::ofRule(std::string_view text)
{
    Zone zone;
    if (const ZoneFault fault = readRule(text, zone.rule); fault != ZoneFault::none)
        return Zone{fault};
    return zone;
}

void Zone::takeDatesOf(std::span<const unsigned char> posixRules)
{
    ZoneRule defaults;
    if (lacksDates() && readFooter(ofData(posixRules).footer, defaults) && defaults.datesGiven) {
        rule.start = defaults.start;
        rule.end = defaults.end;
    }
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
    // A footer's rule tells UT, as the tz project's reader takes it: where
    // the zone counts leap seconds in its instants, the rule is asked of
    // the instant less them.
    ZoneRule footerRule;
    if (come == transitions && readFooter(footer, footerRule))
        return offsetOf(footerRule, instant - leapSecondsAt(instant));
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
