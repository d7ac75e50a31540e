// SPDX-License-Identifier: MIT
// Local time in a zone, worked out from the zone's own data: the bytes of a
// TZif file (RFC 9636) or a TZ rule (POSIX's, as the tz project extends it).
// The bytes are read where they lie and each field is checked once, when the
// zone is made: no heap, no I/O. Data or a rule that does not hold up is no
// zone, and local time is then UTC.
#pragma once

#include "platform.h"

#include <cstdint>
#include <span>
#include <string_view>

// When a rule changes the time: on a day of the year, at a time of that
// day's local clock.
struct RuleChange {
    char form = 'M';                 // 'J': Jn, 1..365, 29 February never counted;
                                     // 'n': n, 0..365; 'M': Mm.w.d
    std::int32_t day = 0;            // n of Jn and n, 0..365; d of Mm.w.d, 0 (Sunday)..6
    std::int32_t month = 1;          // m of Mm.w.d, 1..12
    std::int32_t week = 1;           // w of Mm.w.d, 1..5, 5 the last in the month
    std::int32_t time = 2 * 60 * 60; // seconds after local midnight, -167 h..167 h
};

// A TZ rule, "EST5EDT,M3.2.0,M11.1.0": standard time, and summer time
// between its start and its end, its offsets in seconds east of UTC.
struct ZoneRule {
    std::int32_t standard = 0;
    bool hasSummer = false;
    std::int32_t summer = 0;
    RuleChange start;
    RuleChange end;
};

class Zone {
public:
    // UTC.
    Zone() = default;

    // The zone of a TZif file's bytes, read in place: they stay where they
    // are for as long as the zone is used. UTC where they are no zone.
    static Zone ofData(std::span<const unsigned char> data);

    // The zone of a TZ rule. Summer time without dates takes those of the
    // rule at the end of posixRules, the bytes of the zone folder's
    // posixrules file, where it has them, and otherwise the United States'
    // rules. UTC where the text is no rule.
    static Zone ofRule(std::string_view rule, std::span<const unsigned char> posixRules);

    // What to add to an instant to have local time: the UTC offset in
    // force, less the leap seconds that the zone counts in its instants.
    // Instants are seconds since 1970-01-01 00:00 UTC.
    std::int64_t offsetAt(std::int64_t instant) const;

private:
    // The checked table, where there is one: times of transitions in
    // ascending order, timeSize bytes each; the type that each begins; the
    // types, 6 bytes each, a UTC offset first; and the leap-second records.
    unsigned timeSize = 0;
    std::uint32_t transitions = 0;
    const unsigned char* times = nullptr;
    const unsigned char* typeIndexes = nullptr;
    const unsigned char* types = nullptr;
    std::uint32_t leapCount = 0;
    const unsigned char* leaps = nullptr;
    // A table's footer, "\nEST5EDT,M3.2.0,M11.1.0\n", read when an instant
    // after the table needs it, as most never do; or, without a table, the
    // rule for every instant.
    std::span<const unsigned char> footer;
    ZoneRule rule;

    std::int64_t timeAt(const unsigned char* bytes) const;
    std::int64_t utcOffsetAt(std::int64_t instant) const;
    std::int64_t leapSecondsAt(std::int64_t instant) const;
};

// The local date at an instant; {0, 0, 0} for an instant too far from now
// for any calendar (over a billion years).
CalendarDate localDate(const Zone& zone, std::int64_t instant);
