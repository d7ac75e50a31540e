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
// from each start to the end that follows it, its offsets in seconds east of
// UTC. datesGiven: whether the rule gives its dates, which without it are the
// United States' since 2007.
struct ZoneRule {
    std::int32_t standard = 0;
    bool hasSummer = false;
    std::int32_t summer = 0;
    RuleChange start;
    RuleChange end;
    bool datesGiven = false;
};

// Why bytes or a text are no zone: the rule that they break, of RFC 9636
// for TZif data, and for a TZ rule of POSIX (XBD 8.3), as the tz project and
// RFC 9636, section 3.3.1, extend it.
enum class ZoneFault : unsigned char {
    none,
    // TZif data: its header (RFC 9636, 3.1).
    noHeader,         // no "TZif" at the start, or fewer bytes than a header
    noSecondHeader,   // no "TZif" after version 1's block, in version 2 or later
    blockPastTheData, // a block that the counts size ends past the data
    noTypes,          // typecnt MUST NOT be zero
    indicatorCount,   // isstdcnt and isutcnt MUST be zero or typecnt
    // Its data block (RFC 9636, 3.2).
    transitionOrder,   // transition times MUST be in strictly ascending order
    typePastTypes,     // a transition type MUST be less than typecnt
    offsetMinimum,     // utoff MUST NOT be -2**31
    summerFlag,        // isdst MUST be 0 or 1
    designationPast,   // desigidx MUST be less than charcnt
    designationOpen,   // the designations MUST end in NUL
    leapOrder,         // leap-second occurrences MUST be in strictly ascending order
    leapStep,          // each correction MUST be 1 from the one before, or, the last, the same
    indicatorValue,    // standard/wall and UT/local indicators MUST be 0 or 1
    utWithoutStandard, // a UT indicator of 1 MUST come with a standard one of 1
    // A TZ rule: "std offset [dst [offset] [,start[/time],end[/time]]]".
    ruleName,   // three letters or more, or <three or more of A-Za-z0-9+->
    ruleOffset, // [+-]hh[:mm[:ss]], hours 0..24, minutes and seconds 0..59
    ruleDate,   // Jn 1..365, n 0..365, Mm.w.d 1..12, 1..5, 0..6
    ruleTime,   // a change's time, hours -167..167
    ruleForm,   // a part missing, or more after the rule
};

class Zone {
public:
    // UTC.
    Zone() = default;

    // The zone of a TZif file's bytes, read in place: they stay where they
    // are for as long as the zone is used. UTC where they are no zone.
    static Zone ofData(std::span<const unsigned char> data);

    // The zone of a TZ rule; UTC where the text is no rule. Summer time
    // without dates has the United States' rules, until takeDatesOf gives it
    // others.
    static Zone ofRule(std::string_view rule);

    // Whether the zone is a rule whose summer time has no dates of its own.
    bool lacksDates() const { return types == nullptr && rule.hasSummer && !rule.datesGiven; }

    // Gives such a zone's summer time the dates of the rule at the end of
    // posixRules, the bytes of the zone folder's posixrules file, where they
    // have a rule with dates.
    void takeDatesOf(std::span<const unsigned char> posixRules);

    // Why the data or the rule that the zone was made of is none.
    ZoneFault fault() const { return whyUtc; }

    // What to add to an instant to have local time: the UTC offset in
    // force, less the leap seconds that the zone counts in its instants.
    // Instants are seconds since 1970-01-01 00:00 UTC.
    std::int64_t offsetAt(std::int64_t instant) const;

private:
    explicit Zone(ZoneFault fault) : whyUtc(fault) {}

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
    // after the table needs it (in a fat file, one past 2037; in a slim one,
    // any after its last transition); or, without a table, the rule for
    // every instant.
    std::span<const unsigned char> footer;
    ZoneRule rule;
    ZoneFault whyUtc = ZoneFault::none;

    std::int64_t timeAt(const unsigned char* bytes) const;
    std::int64_t utcOffsetAt(std::int64_t instant) const;
    std::int64_t leapSecondsAt(std::int64_t instant) const;
};

// The local date at an instant; {0, 0, 0} for an instant too far from now
// for any calendar (over a billion years).
CalendarDate localDate(const Zone& zone, std::int64_t instant);
