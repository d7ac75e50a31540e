// SPDX-License-Identifier: MIT
// The zone reader on its own, each answer fixed in the table: TZ rules at
// every field's limits and one past, TZif data of every version, damaged
// and cut, with leap seconds, footers and posixrules; and the local date it
// gives. Real zones come from the system's zone folder.

#include "zone.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <span>
#include <string>
#include <vector>

// Faults by their number, as the enumeration lists them.
void PrintTo(ZoneFault fault, std::ostream* out)
{
    *out << "ZoneFault " << static_cast<int>(fault);
}

namespace {

// Seconds since 1970 of a UTC time "YYYY-MM-DD hh:mm:ss", by the C library.
std::int64_t utc(const char* text)
{
    std::tm fields{};
    if (strptime(text, "%Y-%m-%d %H:%M:%S", &fields) == nullptr)
        ADD_FAILURE() << "no time: " << text;
    return timegm(&fields);
}

std::span<const unsigned char> bytesOf(const std::string& data)
{
    return {reinterpret_cast<const unsigned char*>(data.data()), data.size()};
}

// The offset of a TZ rule at an instant, or of TZif data: each zone made
// afresh, as quendal makes it.
std::int64_t ruleOffset(const std::string& rule, std::int64_t instant,
                        const std::string& posixRules = "")
{
    Zone zone = Zone::ofRule(rule);
    zone.takeDatesOf(bytesOf(posixRules));
    return zone.offsetAt(instant);
}

std::int64_t dataOffset(const std::string& data, std::int64_t instant)
{
    return Zone::ofData(bytesOf(data)).offsetAt(instant);
}

// A zone of the system's zone folder, whole; a failure, naming what brings
// it, where it is missing.
std::string systemZone(const std::string& name)
{
    std::ifstream file("/usr/share/zoneinfo/" + name, std::ios::binary);
    std::string data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (data.empty())
        ADD_FAILURE() << "no zone " << name << " in /usr/share/zoneinfo: apt-get install tzdata";
    return data;
}

// ---- TZif data, written as RFC 9636 lays it out.

std::string bigEndian(std::uint64_t value, int bytes)
{
    std::string out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift & 0xFF);
    return out;
}

struct Type {
    std::int32_t offset;
    unsigned char summer = 0;
    unsigned char abbreviation = 0;
};

struct Leap {
    std::int64_t time;
    std::int32_t correction;
};

// One data block's tables; every count is the size of its table.
struct Table {
    std::vector<std::int64_t> times;
    std::string typeIndexes;
    std::vector<Type> types = {{0}};
    std::string characters = std::string("UTC\0", 4);
    std::vector<Leap> leaps;
    std::string isStandard; // a byte a type, or none
    std::string isUt;
};

// A header and its block, times timeSize bytes wide.
std::string block(char version, const Table& t, int timeSize)
{
    std::string out = "TZif" + std::string(1, version) + std::string(15, '\0');
    for (const std::size_t count : {t.isUt.size(), t.isStandard.size(), t.leaps.size(),
                                    t.times.size(), t.types.size(), t.characters.size()})
        out += bigEndian(count, 4);
    for (const std::int64_t time : t.times)
        out += bigEndian(static_cast<std::uint64_t>(time), timeSize);
    out += t.typeIndexes;
    for (const Type& type : t.types)
        out += bigEndian(static_cast<std::uint32_t>(type.offset), 4) +
               static_cast<char>(type.summer) + static_cast<char>(type.abbreviation);
    out += t.characters;
    for (const Leap& leap : t.leaps)
        out += bigEndian(static_cast<std::uint64_t>(leap.time), timeSize) +
               bigEndian(static_cast<std::uint32_t>(leap.correction), 4);
    return out + t.isStandard + t.isUt;
}

// A whole file: version 1 the 32-bit block alone; a later version a bare
// 32-bit block, which a reader of the later block skips, then the table
// with 64-bit times and the footer.
std::string tzif(const Table& table, const std::string& footer = "\n\n", char version = '4')
{
    if (version == '\0')
        return block(version, table, 4);
    return block(version, Table{}, 4) + block(version, table, 8) + footer;
}

// A header's count at a place in the data.
std::size_t countAt(const std::string& data, std::size_t at)
{
    std::size_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
        value = value << 8 | static_cast<unsigned char>(data[i]);
    return value;
}

// Where the data block after a header ends, its times timeSize bytes wide:
// the header, 44 bytes, whose six counts begin at its byte 20, then each
// section of the block, as RFC 9636, 3.2, sizes it.
std::size_t blockEnd(const std::string& data, std::size_t header, std::size_t timeSize)
{
    const std::size_t isutcnt = countAt(data, header + 20);
    const std::size_t isstdcnt = countAt(data, header + 24);
    const std::size_t leapcnt = countAt(data, header + 28);
    const std::size_t timecnt = countAt(data, header + 32);
    const std::size_t typecnt = countAt(data, header + 36);
    const std::size_t charcnt = countAt(data, header + 40);
    const std::size_t transitionTimes = timecnt * timeSize;
    const std::size_t transitionTypes = timecnt;
    const std::size_t localTimeTypeRecords = typecnt * 6; // utoff (4), isdst (1), desigidx (1)
    const std::size_t designations = charcnt;
    const std::size_t leapSecondRecords = leapcnt * (timeSize + 4); // occurrence, correction
    const std::size_t standardWallIndicators = isstdcnt;
    const std::size_t utLocalIndicators = isutcnt;
    return header + 44 + transitionTimes + transitionTypes + localTimeTypeRecords + designations +
           leapSecondRecords + standardWallIndicators + utLocalIndicators;
}

const std::int64_t winter = utc("2026-12-25 02:20:00"); // the 24th in New York
const std::int64_t summer = utc("2026-07-01 12:00:00");
const std::int64_t after2037 = utc("2040-07-01 12:00:00"); // past fat files' tables

// ---- TZ rules.

struct RuleCase {
    const char* rule;
    const char* at;
    std::int64_t offset;
};

void expectOffsets(const std::vector<RuleCase>& cases, const std::string& posixRules = "")
{
    for (const RuleCase& c : cases)
        EXPECT_EQ(ruleOffset(c.rule, utc(c.at), posixRules), c.offset) << c.rule << " at " << c.at;
}

TEST(ZoneRule, GivesItsOffsetsAtTheirLimits)
{
    expectOffsets({
        {"UTC0", "2026-12-25 02:20:00", 0},
        {"XXX-14", "2026-12-25 02:20:00", 14 * 3600},
        {"XXX+5", "2026-12-25 02:20:00", -5 * 3600},
        {"XXX5", "2026-12-25 02:20:00", -5 * 3600},
        {"XXX-24", "2026-12-25 02:20:00", 24 * 3600},
        {"XXX-24:59:59", "2026-12-25 02:20:00", 89999},
        {"XXX+24:59:59", "2026-12-25 02:20:00", -89999},
        {"XXX-0:0:59", "2026-12-25 02:20:00", 59},
        {"XXX-1:02:03", "2026-12-25 02:20:00", 3723},
        {"<+0545>-5:45", "2026-12-25 02:20:00", 20700},
        {"<UTC-14>-14", "2026-12-25 02:20:00", 14 * 3600},
        {"abc-1", "2026-12-25 02:20:00", 3600},
        // Leading zeros, as the tz project reads them.
        {"XXX-005", "2026-12-25 02:20:00", 5 * 3600},
        {"XXX-05:00:09", "2026-12-25 02:20:00", 5 * 3600 + 9},
    });
}

TEST(ZoneRule, ChangesToSummerTimeAndBackOnItsDates)
{
    expectOffsets({
        // At 02:00 local time unless the rule says otherwise: 8 March and
        // 1 November 2026 are the United States' changes.
        {"EST5EDT,M3.2.0,M11.1.0", "2026-03-08 06:59:59", -5 * 3600},
        {"EST5EDT,M3.2.0,M11.1.0", "2026-03-08 07:00:00", -4 * 3600},
        {"EST5EDT,M3.2.0,M11.1.0", "2026-11-01 05:59:59", -4 * 3600},
        {"EST5EDT,M3.2.0,M11.1.0", "2026-11-01 06:00:00", -5 * 3600},
        {"XXX5YYY3,M3.2.0,M11.1.0", "2026-07-01 12:00:00", -3 * 3600},
        {"<-03>3<-02>,M3.2.0/-1,M11.1.0/-2", "2026-03-08 01:59:59", -3 * 3600},
        {"<-03>3<-02>,M3.2.0/-1,M11.1.0/-2", "2026-03-08 02:00:00", -2 * 3600},
        // South of the equator, summer time spans the new year.
        {"XXX-10YYY,M10.1.0,M4.1.0/3", "2026-01-15 00:00:00", 11 * 3600},
        {"XXX-10YYY,M10.1.0,M4.1.0/3", "2026-07-01 00:00:00", 10 * 3600},
        // Jn never counts 29 February, n does: 1 March and 29 February 2024.
        {"XXX0YYY,J60,J300", "2024-03-01 01:59:59", 0},
        {"XXX0YYY,J60,J300", "2024-03-01 02:00:00", 3600},
        {"XXX0YYY,59,300", "2024-02-29 01:59:59", 0},
        {"XXX0YYY,59,300", "2024-02-29 02:00:00", 3600},
        // The last days a form reaches: 31 December, the last Saturday of
        // December, the last Sunday of a February with four.
        {"XXX0YYY,J1,J365", "2026-12-31 00:59:59", 3600},
        {"XXX0YYY,J1,J365", "2026-12-31 01:00:00", 0},
        {"XXX0YYY,0,365", "2024-12-31 00:59:59", 3600},
        {"XXX0YYY,0,365", "2024-12-31 01:00:00", 0},
        {"XXX0YYY,M1.1.0,M12.5.6", "2026-12-26 00:59:59", 3600},
        {"XXX0YYY,M1.1.0,M12.5.6", "2026-12-26 01:00:00", 0},
        {"XXX0YYY,M2.5.0,M10.1.0", "2026-02-22 01:59:59", 0},
        {"XXX0YYY,M2.5.0,M10.1.0", "2026-02-22 02:00:00", 3600},
        // A change's time from -167 to 167 hours, and signed.
        {"XXX0YYY,M3.2.0/167,M11.1.0", "2026-03-14 22:59:59", 0},
        {"XXX0YYY,M3.2.0/167,M11.1.0", "2026-03-14 23:00:00", 3600},
        {"XXX0YYY,M3.2.0/-167,M11.1.0", "2026-03-01 00:59:59", 0},
        {"XXX0YYY,M3.2.0/-167,M11.1.0", "2026-03-01 01:00:00", 3600},
        {"XXX0YYY,M3.2.0/+1:30,M11.1.0", "2026-03-08 01:30:00", 3600},
        // Times that take a change into another year: the next year's
        // start on 27 December; the year before's, on 5 January.
        {"XXX0YYY,J1/-100,J180", "2025-12-27 19:59:59", 0},
        {"XXX0YYY,J1/-100,J180", "2025-12-27 20:00:00", 3600},
        {"XXX0YYY,J365/120,J365/100", "2026-01-02 12:00:00", 3600},
        {"XXX0YYY,J365/120,J365/100", "2026-01-04 12:00:00", 0},
        // Summer time that ends as it starts has no change, nor has summer
        // time that starts as the year before's ends: without a change,
        // summer time lasts for ever, as the tz project's reader has it
        // (glibc's, and date, keep standard time for the first).
        {"EST5EDT,J1/0,0/1", "2026-07-01 12:00:00", -4 * 3600},
        {"EST5EDT4,0/0,J365/25", "2026-07-01 12:00:00", -4 * 3600},
        {"EST5EDT4,0/0,J365/25", "2026-01-01 05:00:00", -4 * 3600},
        {"EST5EDT4,0/0,J365/25", "2026-12-31 23:00:00", -4 * 3600},
        // Summer time that lasts more than a year, each year's running into
        // the next's, is summer time all the time.
        {"EST5EDT,J1/0,J365/26", "2026-07-01 04:30:00", -4 * 3600},
        {"EST5EDT,J1/0,J365/26", "2026-01-01 05:30:00", -4 * 3600},
        {"EST5EDT,J1/-167,J365/167", "2026-07-01 04:30:00", -4 * 3600},
        // Changes that come in the other order in some years: the last
        // Sunday of February to the end of the last Monday, which in 2027,
        // whose February ends on a Sunday, comes first. Each change holds
        // until the next, as the tz project lays them out in time order;
        // glibc, Go and Python, which go by the instant's year alone, give
        // summer time in the January of 2027.
        {"AAA3:30BBB0,M2.5.0/2,M2.5.1/24", "2026-02-22 05:29:59", -12600},
        {"AAA3:30BBB0,M2.5.0/2,M2.5.1/24", "2026-02-22 05:30:00", 0},
        {"AAA3:30BBB0,M2.5.0/2,M2.5.1/24", "2026-02-23 23:59:59", 0},
        {"AAA3:30BBB0,M2.5.0/2,M2.5.1/24", "2026-02-24 00:00:00", -12600},
        {"AAA3:30BBB0,M2.5.0/2,M2.5.1/24", "2026-06-01 02:00:00", -12600},
        {"AAA3:30BBB0,M2.5.0/2,M2.5.1/24", "2027-01-15 12:00:00", -12600},
        {"AAA3:30BBB0,M2.5.0/2,M2.5.1/24", "2027-02-28 05:30:00", 0},
        {"AAA3:30BBB0,M2.5.0/2,M2.5.1/24", "2027-06-01 12:00:00", 0},
        {"AAA3:30BBB0,M2.5.0/2,M2.5.1/24", "2028-02-27 05:29:59", 0},
        {"AAA3:30BBB0,M2.5.0/2,M2.5.1/24", "2028-02-29 00:00:00", -12600},
        // A start on 1 March (J60) and an end on the 60th day from 0, 2
        // March, or 29 February in a leap year, where it comes first: 17
        // hours of summer time, but from 1 March 2028 to 2 March 2029, where
        // glibc, Go and Python give standard time from the new year.
        {"AAA5<-02>-2,J60,60/2", "2026-03-01 06:59:59", -5 * 3600},
        {"AAA5<-02>-2,J60,60/2", "2026-03-01 07:00:00", 7200},
        {"AAA5<-02>-2,J60,60/2", "2026-03-01 23:59:59", 7200},
        {"AAA5<-02>-2,J60,60/2", "2026-03-02 00:00:00", -5 * 3600},
        {"AAA5<-02>-2,J60,60/2", "2026-06-01 12:00:00", -5 * 3600},
        {"AAA5<-02>-2,J60,60/2", "2028-02-29 12:00:00", -5 * 3600},
        {"AAA5<-02>-2,J60,60/2", "2028-03-01 07:00:00", 7200},
        {"AAA5<-02>-2,J60,60/2", "2028-12-31 12:00:00", 7200},
        {"AAA5<-02>-2,J60,60/2", "2029-01-15 12:00:00", 7200},
        {"AAA5<-02>-2,J60,60/2", "2029-03-01 23:59:59", 7200},
        {"AAA5<-02>-2,J60,60/2", "2029-03-02 00:00:00", -5 * 3600},
        // The last Sunday of a leap year's February, the 29th in 2032 and
        // 2004, and the leap years of the 400-year rule: 2000 and 2400 are,
        // 2100 is not, so its February's last Sunday is the 28th.
        {"XXX0YYY,M2.5.0,M10.1.0", "2032-02-29 01:59:59", 0},
        {"XXX0YYY,M2.5.0,M10.1.0", "2032-02-29 02:00:00", 3600},
        {"XXX0YYY,M2.5.2,M10.1.0", "2028-02-29 01:59:59", 0},
        {"XXX0YYY,M2.5.2,M10.1.0", "2028-02-29 02:00:00", 3600},
        {"XXX0YYY,M2.5.2,M10.1.0", "2000-02-29 01:59:59", 0},
        {"XXX0YYY,M2.5.2,M10.1.0", "2000-02-29 02:00:00", 3600},
        {"XXX0YYY,M2.5.0,M10.1.0", "2100-02-28 01:59:59", 0},
        {"XXX0YYY,M2.5.0,M10.1.0", "2100-02-28 02:00:00", 3600},
        {"XXX0YYY,M2.5.2,M10.1.0", "2400-02-29 01:59:59", 0},
        {"XXX0YYY,M2.5.2,M10.1.0", "2400-02-29 02:00:00", 3600},
        {"XXX0YYY,59,300", "2000-02-29 02:00:00", 3600},
        {"XXX0YYY,59,300", "2100-03-01 01:59:59", 0},
        {"XXX0YYY,59,300", "2100-03-01 02:00:00", 3600},
        {"XXX0YYY,J60,J300", "2400-02-29 12:00:00", 0},
        {"XXX0YYY,J60,J300", "2400-03-01 02:00:00", 3600},
        // Leading zeros in the dates and the times.
        {"EST5EDT,M03.02.00,M11.01.00", "2026-03-08 07:00:00", -4 * 3600},
        {"EST5EDT,J060,J0300/0002", "2026-03-01 06:59:59", -5 * 3600},
        {"EST5EDT,J060,J0300/0002", "2026-03-01 07:00:00", -4 * 3600},
    });
}

TEST(ZoneRule, IsUtcWhereItIsNoRule)
{
    // Each one step past a limit, or short of the form: UTC at an instant
    // where the rule it nearly is would give another offset, and the fault
    // the part that fails.
    struct Case {
        const char* rule;
        ZoneFault fault;
    };
    const Case cases[] = {
        {"", ZoneFault::ruleName},
        {"XXX", ZoneFault::ruleOffset},
        {"XX-5", ZoneFault::ruleName},
        {"<XX>-5", ZoneFault::ruleName},
        {"<XXX-5", ZoneFault::ruleName},
        {"<XX.X>-5", ZoneFault::ruleName},
        {"XXX-25", ZoneFault::ruleOffset},
        {"XXX-24:60", ZoneFault::ruleOffset},
        {"XXX-0:0:60", ZoneFault::ruleOffset},
        {"XXX-5 ", ZoneFault::ruleName},
        {"XXX-5YY", ZoneFault::ruleName},
        {"XXX5YYY,", ZoneFault::ruleDate},
        {"XXX5YYY,M3.2.0", ZoneFault::ruleForm},
        {"XXX5YYY,M3.2.0,", ZoneFault::ruleDate},
        {"XXX5YYY-,M3.2.0,M11.1.0", ZoneFault::ruleOffset},
        {"XXX5YYY25,M3.2.0,M11.1.0", ZoneFault::ruleOffset},
        {"XXX5YYY,M13.1.0,M11.1.0", ZoneFault::ruleDate},
        {"XXX5YYY,M0.1.0,M11.1.0", ZoneFault::ruleDate},
        {"XXX5YYY,M3.0.0,M11.1.0", ZoneFault::ruleDate},
        {"XXX5YYY,M3.6.0,M11.1.0", ZoneFault::ruleDate},
        {"XXX5YYY,M3.2.7,M11.1.0", ZoneFault::ruleDate},
        {"EST5EDT,M3.5.7,M10.5.0", ZoneFault::ruleDate},
        {"EST5EDT,M3.2.8,M11.1.0", ZoneFault::ruleDate},
        {"XXX5YYY,M3.2,M11.1.0", ZoneFault::ruleDate},
        {"XXX5YYY,J0,J300", ZoneFault::ruleDate},
        {"XXX5YYY,J366,J300", ZoneFault::ruleDate},
        {"XXX5YYY,366,300", ZoneFault::ruleDate},
        {"XXX5YYY,M3.2.0/168,M11.1.0", ZoneFault::ruleTime},
        {"XXX5YYY,M3.2.0/-168,M11.1.0", ZoneFault::ruleTime},
        {"XXX5YYY,M3.2.0/2:60,M11.1.0", ZoneFault::ruleTime},
        {"XXX5YYY,M3.2.0/,M11.1.0", ZoneFault::ruleTime},
        {"XXX5YYY,M3.2.0,M11.1.0x", ZoneFault::ruleForm},
        {"XXX5YYY,M3.2.0,M11.1.0,M12.1.0", ZoneFault::ruleForm},
        {"XXX5YYY;M3.2.0,M11.1.0", ZoneFault::ruleOffset},
        {"America/New_York", ZoneFault::ruleOffset},
        {":XXX-5", ZoneFault::ruleName},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zone::ofRule(c.rule).fault(), c.fault) << c.rule;
        EXPECT_EQ(ruleOffset(c.rule, summer), 0) << c.rule;
    }
}

TEST(ZoneRule, TakesSummerTimeWithoutDatesFromPosixrules)
{
    // The dates of posixrules' own rule, at the rule's offsets: 5 April and
    // 27 September 2026, at 05:00 and 07:00 local time.
    Table utcTable;
    const std::string posixRules = tzif(utcTable, "\nXXX0YYY,M4.1.0/5,M9.5.0/7\n");
    expectOffsets(
        {
            {"ABC5DEF", "2026-04-05 09:59:59", -5 * 3600},
            {"ABC5DEF", "2026-04-05 10:00:00", -4 * 3600},
            {"ABC5DEF", "2026-09-27 10:59:59", -4 * 3600},
            {"ABC5DEF", "2026-09-27 11:00:00", -5 * 3600},
            {"ABC5DEF3", "2026-07-01 12:00:00", -3 * 3600},
            {"ABC5DEF,M3.2.0,M11.1.0", "2026-03-08 07:00:00", -4 * 3600},
            {"ABC5", "2026-07-01 12:00:00", -5 * 3600},
        },
        posixRules);
    // Without posixrules, or with one that has no dates, the United States'.
    const std::string us[] = {"",
                              posixRules.substr(0, posixRules.size() - 1),
                              tzif(utcTable, "\nJST-9\n"),
                              tzif(utcTable, "\n\n"),
                              block('\0', utcTable, 4),
                              "TZif"};
    for (const std::string& rules : us)
        expectOffsets(
            {
                {"ABC5DEF", "2026-03-08 06:59:59", -5 * 3600},
                {"ABC5DEF", "2026-03-08 07:00:00", -4 * 3600},
                {"ABC5DEF", "2026-11-01 06:00:00", -5 * 3600},
            },
            rules);
}

// ---- TZif data.

// Types of three offsets, the first before any transition.
Table threeTypes()
{
    Table t;
    t.types = {{1000}, {3600, 1, 4}, {7200, 0, 8}};
    t.characters = std::string("LMT\0ONE\0TWO\0", 12);
    t.times = {1000, 2000};
    t.typeIndexes = {1, 2};
    return t;
}

TEST(ZoneData, TakesTheTypeOfTheLastTransitionAndTheFooterAfterTheTable)
{
    struct Case {
        std::string data;
        std::int64_t at;
        std::int64_t offset;
    };
    Table none;
    none.types = {{1000}};
    none.characters = std::string("LMT\0", 4);
    Table summerFirst = threeTypes();
    summerFirst.types[0].summer = 1;
    const Case cases[] = {
        {tzif(threeTypes()), 999, 1000},
        {tzif(threeTypes()), 1000, 3600},
        {tzif(threeTypes()), 1999, 3600},
        {tzif(threeTypes()), 2000, 7200},
        {tzif(threeTypes()), winter, 7200},
        {tzif(threeTypes(), "\nXXX-3\n"), 1999, 3600},
        {tzif(threeTypes(), "\nXXX-3\n"), 2000, 10800},
        {tzif(none), winter, 1000},
        {tzif(none, "\nXXX-3\n"), -winter, 10800},
        // Before the first transition, the first type, even of summer time.
        {tzif(summerFirst), 999, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataOffset(c.data, c.at), c.offset) << c.at;
}

TEST(ZoneData, ReadsEveryVersionAsTheLatestButTheFirst)
{
    // Version 1 reads the 32-bit block, whose table ends in 2037, and has no
    // footer; any other version byte is a version after it.
    std::string newYork = systemZone("America/New_York");
    for (int version = 0; version < 256 && !newYork.empty(); ++version) {
        newYork[4] = static_cast<char>(version);
        EXPECT_EQ(dataOffset(newYork, winter), -5 * 3600) << "version byte " << version;
        EXPECT_EQ(dataOffset(newYork, after2037), version == 0 ? -5 * 3600 : -4 * 3600)
            << "version byte " << version;
    }
    // The 32-bit block alone.
    Table t = threeTypes();
    EXPECT_EQ(dataOffset(block('\0', t, 4), 1500), 3600);
    EXPECT_EQ(dataOffset(block('2', t, 4), 1500), 0);
}

TEST(ZoneData, ReadsEveryLengthOfTwoZonesToTheirLastWholeTable)
{
    // A file cut in its header or its data is none; cut in its footer, its
    // table holds, and its last type after it; whole, its rule after it.
    struct Zone {
        const char* name;
        std::int64_t inTable, afterTableByType, afterTableByRule;
    };
    for (const Zone zone : {Zone{"America/New_York", -5 * 3600, -5 * 3600, -4 * 3600},
                            Zone{"Australia/Lord_Howe", 11 * 3600, 11 * 3600, 10 * 3600 + 1800}}) {
        const std::string whole = systemZone(zone.name);
        if (whole.empty())
            continue;
        const std::size_t tableEnd = blockEnd(whole, blockEnd(whole, 0, 4), 8);
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            const std::string cut = whole.substr(0, length);
            const bool hasTable = length >= tableEnd;
            EXPECT_EQ(dataOffset(cut, winter), hasTable ? zone.inTable : 0)
                << zone.name << " cut at " << length;
            EXPECT_EQ(dataOffset(cut, after2037), !hasTable                ? 0
                                                  : length == whole.size() ? zone.afterTableByRule
                                                                           : zone.afterTableByType)
                << zone.name << " cut at " << length;
        }
    }
}

TEST(ZoneData, IsUtcWhereACountDoesNotFitTheData)
{
    // Each count of either header raised by one and to the largest.
    const std::string newYork = systemZone("America/New_York");
    if (newYork.empty())
        return;
    for (const std::size_t header : {std::size_t{0}, blockEnd(newYork, 0, 4)})
        for (std::size_t field = 20; field < 44; field += 4)
            for (const std::size_t claim :
                 {countAt(newYork, header + field) + 1, std::size_t{0xFFFFFFFF}}) {
                std::string data = newYork;
                data.replace(header + field, 4, bigEndian(claim, 4));
                EXPECT_EQ(dataOffset(data, winter), 0)
                    << "count at " << header + field << " of " << claim;
            }
}

TEST(ZoneData, IsRefusedOnlyForWhatRfc9636Forbids)
{
    // Each row's table is threeTypes' with one change: where the reader
    // takes it, 1500 is at 3600 s, an offset that UTC has not; where it does
    // not, the fault says which rule of the format it breaks.
    struct Case {
        const char* what;
        Table table;
        ZoneFault fault;
    };
    const auto with = [](auto change) {
        Table t = threeTypes();
        change(t);
        return t;
    };
    const Case cases[] = {
        {"as it is", threeTypes(), ZoneFault::none},
        {"no types", with([](Table& t) {
             t.types.clear();
             t.times.clear();
             t.typeIndexes.clear();
         }),
         ZoneFault::noTypes},
        {"a type index at the last type", with([](Table& t) { t.typeIndexes[1] = 2; }),
         ZoneFault::none},
        {"a type index one past the types", with([](Table& t) { t.typeIndexes[1] = 3; }),
         ZoneFault::typePastTypes},
        {"two transitions at one instant", with([](Table& t) { t.times[1] = 1000; }),
         ZoneFault::transitionOrder},
        {"transitions out of order", with([](Table& t) { t.times[1] = 999; }),
         ZoneFault::transitionOrder},
        // Offsets that RFC 9636 only advises against are read, used or not.
        {"an offset of 26 hours", with([](Table& t) { t.types[2].offset = 93600; }),
         ZoneFault::none},
        {"an offset of -25 hours", with([](Table& t) { t.types[2].offset = -90000; }),
         ZoneFault::none},
        {"the largest offset", with([](Table& t) { t.types[2].offset = INT32_MAX; }),
         ZoneFault::none},
        {"an offset of -2**31", with([](Table& t) { t.types[2].offset = INT32_MIN; }),
         ZoneFault::offsetMinimum},
        {"a summer-time flag of 2", with([](Table& t) { t.types[2].summer = 2; }),
         ZoneFault::summerFlag},
        {"an abbreviation at the last character",
         with([](Table& t) { t.types[2].abbreviation = 11; }), ZoneFault::none},
        {"an abbreviation past the characters",
         with([](Table& t) { t.types[2].abbreviation = 12; }), ZoneFault::designationPast},
        {"an abbreviation without its NUL",
         with([](Table& t) { t.characters = std::string("LMT\0ONE\0TWO", 11); }),
         ZoneFault::designationOpen},
        {"standard-time flags of every type", with([](Table& t) {
             t.isStandard = {1, 0, 1};
         }),
         ZoneFault::none},
        {"standard-time flags of fewer types", with([](Table& t) {
             t.isStandard = {1, 0};
         }),
         ZoneFault::indicatorCount},
        {"UT flags of fewer types", with([](Table& t) {
             t.isStandard = {1, 1, 1};
             t.isUt = {1, 1};
         }),
         ZoneFault::indicatorCount},
        {"a standard-time flag of 2", with([](Table& t) {
             t.isStandard = {1, 0, 2};
         }),
         ZoneFault::indicatorValue},
        {"a UT flag of 2", with([](Table& t) {
             t.isUt = {0, 2, 0};
         }),
         ZoneFault::indicatorValue},
        {"a UT flag with its standard-time flag", with([](Table& t) {
             t.isStandard = {0, 1, 0};
             t.isUt = {0, 1, 0};
         }),
         ZoneFault::none},
        {"a UT flag without its standard-time flag", with([](Table& t) {
             t.isStandard = {1, 0, 0};
             t.isUt = {0, 1, 0};
         }),
         ZoneFault::utWithoutStandard},
        {"a UT flag without standard-time flags", with([](Table& t) {
             t.isUt = {0, 1, 0};
         }),
         ZoneFault::utWithoutStandard},
        {"leap seconds one at a time", with([](Table& t) {
             t.leaps = {{1600, 1}, {1700, 2}};
         }),
         ZoneFault::none},
        {"a negative leap second", with([](Table& t) {
             t.leaps = {{1600, 1}, {1700, 0}};
         }),
         ZoneFault::none},
        {"two leap seconds at once", with([](Table& t) {
             t.leaps = {{1600, 1}, {1700, 3}};
         }),
         ZoneFault::leapStep},
        {"leap seconds at one instant", with([](Table& t) {
             t.leaps = {{1600, 1}, {1600, 2}};
         }),
         ZoneFault::leapOrder},
    };
    for (const Case& c : cases) {
        const std::string data = tzif(c.table);
        EXPECT_EQ(Zone::ofData(bytesOf(data)).fault(), c.fault) << c.what;
        EXPECT_EQ(dataOffset(data, 1500), c.fault == ZoneFault::none ? 3600 : 0) << c.what;
    }
    // An offset beyond what RFC 9636 advises, where it is in force.
    EXPECT_EQ(dataOffset(tzif(with([](Table& t) { t.types[2].offset = 93600; })), 2000), 93600);
    // The header: its magic, the second header's, and a block that the data
    // do not hold.
    std::string badMagic = tzif(threeTypes());
    badMagic[3] = 'F';
    EXPECT_EQ(Zone::ofData(bytesOf(badMagic)).fault(), ZoneFault::noHeader);
    std::string badSecondMagic = tzif(threeTypes());
    badSecondMagic[block('4', Table{}, 4).size()] = 'X';
    EXPECT_EQ(Zone::ofData(bytesOf(badSecondMagic)).fault(), ZoneFault::noSecondHeader);
    const std::string whole = tzif(threeTypes(), "");
    EXPECT_EQ(Zone::ofData(bytesOf(whole.substr(0, whole.size() - 1))).fault(),
              ZoneFault::blockPastTheData);
}

TEST(ZoneData, TakesTheRuleOfAFooterWholeFromItsLineEndToTheDatasEnd)
{
    Table none;
    none.types = {{1000}};
    none.characters = std::string("LMT\0", 4);
    struct Case {
        const char* footer;
        const char* at;
        std::int64_t offset;
    };
    const Case cases[] = {
        {"\nXXX-3\n", "2026-12-25 02:20:00", 3 * 3600},
        // Bytes after its end make it none, as they do to the tz project's
        // reader, and so does a second line.
        {"\nXXX-3\nand more", "2026-12-25 02:20:00", 1000},
        {"\nXXX-3\n\n", "2026-12-25 02:20:00", 1000},
        {"\nXXX-3\nXXX-4\n", "2026-12-25 02:20:00", 1000},
        {"\nXXX-3", "2026-12-25 02:20:00", 1000},
        {"XXX-3\n", "2026-12-25 02:20:00", 1000},
        {"\n\n", "2026-12-25 02:20:00", 1000},
        {"", "2026-12-25 02:20:00", 1000},
        {"\nXXX-24:59:59\n", "2026-12-25 02:20:00", 89999},
        {"\nXXX-25\n", "2026-12-25 02:20:00", 1000},
        {"\nXXX0YYY,M3.2.0/167,M11.1.0\n", "2026-03-14 23:00:00", 3600},
        {"\nXXX0YYY,M3.2.0/168,M11.1.0\n", "2026-03-14 23:00:00", 1000},
        {"\nXXX0YYY,M12.5.6,J365\n", "2026-12-26 02:00:00", 3600},
        {"\nXXX0YYY,M13.5.6,J365\n", "2026-12-26 02:00:00", 1000},
        // Summer time without dates has the United States' here.
        {"\nEST5EDT\n", "2026-07-01 12:00:00", -4 * 3600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataOffset(tzif(none, c.footer), utc(c.at)), c.offset) << c.footer;
}

TEST(ZoneData, CountsItsLeapSeconds)
{
    const auto leaps = [](std::vector<Leap> records, std::int32_t offset, char version) {
        Table t;
        t.types = {{offset}};
        t.leaps = records;
        return tzif(t, "\n\n", version);
    };
    struct Case {
        std::string data;
        std::int64_t at;
        std::int64_t offset;
    };
    const Case cases[] = {
        {leaps({{100, 1}, {200, 2}}, 0, '4'), 99, 0},
        {leaps({{100, 1}, {200, 2}}, 0, '4'), 100, -1},
        {leaps({{100, 1}, {200, 2}}, 0, '4'), 199, -1},
        {leaps({{100, 1}, {200, 2}}, 0, '4'), 200, -2},
        {leaps({{100, 1}, {200, 2}}, 3600, '\0'), 200, 3598},
        {leaps({{100, 1}, {200, 2}}, 3600, '2'), winter, 3598},
        // A table cut at its start, and one that says when it expires.
        {leaps({{1000, 27}}, 0, '4'), 999, 0},
        {leaps({{1000, 27}}, 0, '4'), 1000, -27},
        {leaps({{100, 1}, {200, 2}, {300, 2}}, 0, '4'), 350, -2},
        {leaps({{100, 1}, {200, 0}}, 0, '4'), 250, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataOffset(c.data, c.at), c.offset) << c.at;
    // The system's: 27 leap seconds since 1972.
    EXPECT_EQ(dataOffset(systemZone("right/UTC"), winter), -27);
}

TEST(ZoneData, NeverReadsOutsideItsBytesWhateverByteIsChanged)
{
    // Under the sanitizers, a read outside the data fails the run; the
    // offset is one that a type or a rule can give, less a leap second.
    const std::string newYork = systemZone("America/New_York");
    for (std::size_t at = 0; at < newYork.size(); ++at)
        for (const char value : {'\0', '\x01', '\x7F', '\xFF'}) {
            std::string data = newYork;
            data[at] = value;
            const std::int64_t offset = dataOffset(data, winter);
            EXPECT_GT(offset, std::int64_t{INT32_MIN} - 1) << "byte " << at;
            EXPECT_LE(offset, std::int64_t{INT32_MAX}) << "byte " << at;
        }
}

// ---- The local date.

TEST(LocalDate, IsTheCalendarDateOfLocalTime)
{
    using namespace std::chrono;
    const Zone newYork = Zone::ofRule("EST5EDT,M3.2.0,M11.1.0");
    // Every sixth hour over four centuries, against std::chrono's calendar.
    for (std::int64_t instant = utc("1900-01-01 00:00:00"); instant < utc("2300-01-01 00:00:00");
         instant += 6 * 3600 + 17) {
        const year_month_day expected{
            floor<days>(sys_seconds{seconds{instant + newYork.offsetAt(instant)}})};
        const CalendarDate date = localDate(newYork, instant);
        ASSERT_EQ(date.year, int{expected.year()}) << instant;
        ASSERT_EQ(date.month, static_cast<int>(unsigned{expected.month()})) << instant;
        ASSERT_EQ(date.day, static_cast<int>(unsigned{expected.day()})) << instant;
    }
    // The leap second itself, 23:59:60, is still the day before.
    const std::string rightUtc = systemZone("right/UTC");
    const Zone leaping = Zone::ofData(bytesOf(rightUtc));
    const CalendarDate leapSecond = localDate(leaping, 1483228826);
    const CalendarDate next = localDate(leaping, 1483228827);
    EXPECT_EQ((std::vector{leapSecond.year, leapSecond.month, leapSecond.day}),
              (std::vector{2016, 12, 31}));
    EXPECT_EQ((std::vector{next.year, next.month, next.day}), (std::vector{2017, 1, 1}));
    // No date at all for an instant beyond a billion years either way.
    const std::int64_t farthest = std::int64_t{1} << 55;
    EXPECT_GT(localDate(Zone{}, farthest).year, 1000000000);
    for (const std::int64_t beyond : {farthest + 1, -farthest - 1, INT64_MAX, INT64_MIN}) {
        const CalendarDate none = localDate(Zone{}, beyond);
        EXPECT_EQ((std::vector{none.year, none.month, none.day}), (std::vector{0, 0, 0})) << beyond;
    }
}

} // namespace
