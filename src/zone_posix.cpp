// SPDX-License-Identifier: MIT
// The zone that local time is told in, as glibc reads TZ: a file named by
// it, or /etc/localtime without it, where that file holds zone data, and
// otherwise TZ read as a POSIX rule (UTC where it is none). Every build
// gives glibc's reading, made safe: a file that is not regular is never
// opened, as a FIFO would hold the run for ever, and one that is cut short
// or inconsistent counts as missing, as a damaged file must not crash the C
// library nor be read as another zone. Where the C library is not glibc, TZ
// is then set to what it reads as glibc reads the original.

#include "zone_posix.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// ---- The zone file: RFC 8536's TZif data, checked whole.

// Far more than any zone's data: a file that does not fit holds none.
unsigned char data[65536];

std::uint32_t count32(const unsigned char* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::int64_t signed32(const unsigned char* bytes)
{
    return static_cast<std::int32_t>(count32(bytes));
}

std::int64_t signed64(const unsigned char* bytes)
{
    return static_cast<std::int64_t>(std::uint64_t{count32(bytes)} << 32 | count32(bytes + 4));
}

// A header's counts, in the file's order.
struct Counts {
    std::uint32_t utLocal, standardWall, leaps, transitions, types, characters;
};

Counts countsAt(const unsigned char* header)
{
    const unsigned char* c = header + 20;
    return {count32(c),      count32(c + 4),  count32(c + 8),
            count32(c + 12), count32(c + 16), count32(c + 20)};
}

// The size of the data block after a header, its times timeSize bytes wide.
std::uint64_t blockSize(const Counts& c, unsigned timeSize)
{
    return std::uint64_t{c.transitions} * (timeSize + 1) + std::uint64_t{c.types} * 6 +
           c.characters + std::uint64_t{c.leaps} * (timeSize + 4) + c.standardWall + c.utLocal;
}

bool isBoolean(const unsigned char* bytes, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        if (bytes[i] > 1)
            return false;
    return true;
}

// Whether a data block says one thing only: times in order, every index
// and abbreviation within its table, offsets within a day and an hour.
bool isConsistent(const unsigned char* p, const Counts& c, unsigned timeSize)
{
    if (c.types == 0 || c.types > 256 || c.characters == 0 ||
        (c.utLocal != 0 && c.utLocal != c.types) ||
        (c.standardWall != 0 && c.standardWall != c.types))
        return false;
    const auto timeAt = [timeSize](const unsigned char* bytes) {
        return timeSize == 8 ? signed64(bytes) : signed32(bytes);
    };
    for (std::uint32_t i = 1; i < c.transitions; ++i)
        if (timeAt(p + i * timeSize) <= timeAt(p + (i - 1) * timeSize))
            return false;
    p += std::size_t{c.transitions} * timeSize;
    for (std::uint32_t i = 0; i < c.transitions; ++i)
        if (p[i] >= c.types)
            return false;
    p += c.transitions;
    for (std::uint32_t i = 0; i < c.types; ++i, p += 6) {
        const std::int64_t offset = signed32(p);
        if (offset < -89999 || offset > 93599 || p[4] > 1 || p[5] >= c.characters)
            return false;
    }
    if (p[c.characters - 1] != '\0')
        return false;
    p += c.characters;
    for (std::uint32_t i = 0; i < c.leaps; ++i, p += timeSize + 4) {
        const std::int64_t correction = signed32(p + timeSize);
        const std::int64_t before = i == 0 ? 0 : signed32(p - 4);
        if ((correction - before != 1 && correction - before != -1) ||
            (i > 0 && timeAt(p) <= timeAt(p - timeSize - 4)))
            return false;
    }
    return isBoolean(p, c.standardWall) && isBoolean(p + c.standardWall, c.utLocal);
}

bool isWellFormedRule(const char* text);

// Where the zone data that isZoneData found has no rule for the times after
// its table: then glibc keeps the last transition's offset, which not
// every C library does.
struct Ruleless {
    bool is = false;
    std::size_t tableEnd = 0;
    long lastOffset = 0; // seconds east of UTC
};
Ruleless ruleless;

// The offset of the last transition of a data block, or of its first type.
long lastOffsetOf(const unsigned char* p, const Counts& c, unsigned timeSize)
{
    const unsigned char* const types = p + std::size_t{c.transitions} * (timeSize + 1);
    const unsigned index = c.transitions == 0 ? 0 : types[-1];
    return static_cast<std::int32_t>(count32(types + 6 * index));
}

// Whether size bytes of data are one zone's TZif data, whole, and no more.
bool isZoneData(std::size_t size)
{
    const unsigned char* p = data;
    if (size < 44 || std::memcmp(p, "TZif", 4) != 0)
        return false;
    // Version 1 is the 32-bit block alone; 2 and later repeat it with 64-bit
    // times after it, and a POSIX rule for the times after their table.
    const unsigned char version = p[4];
    if (version != '\0' && (version < '2' || version > '4'))
        return false;
    const Counts first = countsAt(p);
    const std::uint64_t firstEnd = 44 + blockSize(first, 4);
    if (version == '\0') {
        ruleless = {true, size, size == firstEnd ? lastOffsetOf(p + 44, first, 4) : 0};
        return firstEnd == size && isConsistent(p + 44, first, 4);
    }
    if (firstEnd + 44 > size || std::memcmp(p + firstEnd, p, 5) != 0)
        return false;
    const Counts second = countsAt(p + firstEnd);
    const std::uint64_t secondEnd = firstEnd + 44 + blockSize(second, 8);
    // The rule between two line ends, the second the file's last byte.
    if (secondEnd + 2 > size || data[secondEnd] != '\n' || data[size - 1] != '\n')
        return false;
    char* const rule = reinterpret_cast<char*>(data + secondEnd + 1);
    data[size - 1] = '\0';
    std::size_t length = 0;
    for (; rule[length] != '\0'; ++length)
        if (rule[length] == '\n')
            return false;
    if (length != size - secondEnd - 2)
        return false;
    if (!isConsistent(p + firstEnd + 44, second, 8))
        return false;
    ruleless = {*rule == '\0' && second.transitions > 0, static_cast<std::size_t>(secondEnd),
                lastOffsetOf(p + firstEnd + 44, second, 8)};
    return *rule == '\0' || isWellFormedRule(rule);
}

// What a file holds, for the zone.
enum class ZoneFile {
    missing,  // nothing there
    rejected, // a file that is not zone data, or not a regular file
    usable,
};

// The file's system calls. A dynamically linked program pays at its start
// for each function of the C library that it calls, with a lookup of the
// function's name that costs more than this whole check: with glibc, they
// all go through syscall. A kernel without statx (before Linux 4.11)
// leaves the file to glibc, unchecked.
#ifdef __GLIBC__
int fileType(const char* path)
{
    struct statx status;
    if (syscall(SYS_statx, AT_FDCWD, path, 0, STATX_TYPE, &status) != 0)
        return -1;
    return status.stx_mode & S_IFMT;
}
int openFile(const char* path, int flags)
{
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags));
}
long readFile(int file, unsigned char* to, std::size_t size)
{
    return syscall(SYS_read, file, to, size);
}
void closeFile(int file)
{
    syscall(SYS_close, file);
}
#else
int fileType(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & S_IFMT);
}
int openFile(const char* path, int flags)
{
    return open(path, flags);
}
long readFile(int file, unsigned char* to, std::size_t size)
{
    return read(file, to, size);
}
void closeFile(int file)
{
    close(file);
}
#endif

ZoneFile readZoneFile(const char* path)
{
    const int type = fileType(path);
    if (type < 0)
        return ZoneFile::missing;
    if (type != S_IFREG)
        return ZoneFile::rejected;
    // Not blocking, where the file has become a FIFO since.
    const int file = openFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return ZoneFile::missing;
    std::size_t size = 0;
    for (;;) {
        const long got = readFile(file, data + size, sizeof data - size);
        if (got <= 0) {
            if (got < 0)
                size = sizeof data; // unreadable: no data
            break;
        }
        size += static_cast<std::size_t>(got);
        if (size == sizeof data)
            break;
    }
    closeFile(file);
    return size < sizeof data && isZoneData(size) ? ZoneFile::usable : ZoneFile::rejected;
}

// ---- A TZ rule, such as "EST5EDT,M3.2.0,M11.1.0", read as glibc reads it:
// its fields are clamped or fall back to defaults where POSIX would reject
// the rule, and the result is used all the same.

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A zone's name: three letters or more, or three or more letters, digits
// and signs between < and >.
bool readName(const char*& p)
{
    const char* q = p;
    while (isLetter(*q))
        ++q;
    if (q - p >= 3) {
        p = q;
        return true;
    }
    if (*p != '<')
        return false;
    q = p + 1;
    while (isLetter(*q) || isDigit(*q) || *q == '+' || *q == '-')
        ++q;
    if (*q != '>' || q - p - 1 < 3)
        return false;
    p = q + 1;
    return true;
}

// One number as scanf's %hu takes it: blanks, a sign and digits, cut to 16
// bits. strict is cleared where the number is more than digits.
bool readNumber(const char*& p, unsigned short& number, bool& strict)
{
    const char* q = p;
    while (*q == ' ' || (*q >= '\t' && *q <= '\r'))
        ++q;
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-')
        ++q;
    if (!isDigit(*q))
        return false;
    if (q != p)
        strict = false;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; isDigit(*q); ++q) {
        const unsigned digit = static_cast<unsigned>(*q - '0');
        if (value > (UINT64_MAX - digit) / 10)
            overflow = true;
        value = value * 10 + digit;
    }
    if (overflow)
        value = UINT64_MAX;
    else if (negative)
        value = 0 - value;
    number = static_cast<unsigned short>(value);
    p = q;
    return true;
}

// hh[:mm[:ss]], each part as readNumber reads it; how many parts there are.
int readTime(const char*& p, unsigned short parts[3], bool& strict)
{
    int read = 0;
    const char* q = p;
    while (read < 3 && readNumber(q, parts[read], strict)) {
        ++read;
        p = q;
        if (read == 3 || *q != ':')
            break;
        ++q;
    }
    return read;
}

// When a change of time falls: its day, and its time after local midnight.
struct Change {
    char form = 'n'; // 'J': Jn, 1-365 without 29 February; 'n': n, 0-365; 'M': Mm.w.d
    unsigned short day = 0;
    unsigned short month = 0;
    unsigned short week = 0;
    long seconds = 0;
};

struct Rule {
    bool named = false; // a standard time's name and offset: else UTC
    long standard = 0;  // seconds east of UTC
    bool summerTime = false;
    long summer = 0;
    Change changes[2];
    bool wellFormed = true; // as POSIX writes it, every field in its range
};

// One change, into the rule's change as far as glibc fills it before it
// finds a fault; whether there was none.
bool readChange(const char*& p, Change& change, bool first, bool& strict)
{
    const char* q = p;
    if (*q == ',')
        ++q;
    if (*q == 'J' || isDigit(*q)) {
        change.form = *q == 'J' ? 'J' : 'n';
        if (*q == 'J' && !isDigit(*++q))
            return false;
        unsigned long day = 0;
        while (isDigit(*q) && day <= 365)
            day = day * 10 + static_cast<unsigned>(*q++ - '0');
        while (isDigit(*q))
            ++q;
        if (day > 365 || (change.form == 'J' && day == 0))
            return false;
        change.day = static_cast<unsigned short>(day);
    } else if (*q == 'M') {
        change.form = 'M';
        ++q;
        unsigned short* const fields[3] = {&change.month, &change.week, &change.day};
        for (int i = 0; i < 3; ++i)
            if ((i > 0 && *q++ != '.') || !readNumber(q, *fields[i], strict))
                return false;
        if (change.month < 1 || change.month > 12 || change.week < 1 || change.week > 5 ||
            change.day > 6)
            return false;
    } else if (*q == '\0') {
        // The rules of the United States since 2007.
        change.form = 'M';
        change.month = first ? 3 : 11;
        change.week = first ? 2 : 1;
        change.day = 0;
        strict = false;
    } else {
        return false;
    }
    if (*q != '\0' && *q != '/' && *q != ',')
        return false;
    if (*q != '/') {
        change.seconds = 2 * 60 * 60;
    } else {
        ++q;
        if (*q == '\0')
            return false;
        const bool negative = *q == '-';
        q += negative;
        unsigned short parts[3] = {2, 0, 0};
        if (readTime(q, parts, strict) == 0 || parts[0] > 167 || parts[1] > 59 || parts[2] > 59)
            strict = false;
        change.seconds = (negative ? -1L : 1L) * (parts[0] * 3600L + parts[1] * 60L + parts[2]);
    }
    p = q;
    return true;
}

// A UTC offset, hh[:mm[:ss]] after an optional sign, west of UTC when
// positive; glibc caps its hours at 24 and the rest at 59.
bool readOffset(const char*& p, long& eastOfUtc, bool& strict)
{
    const bool signed_ = *p == '+' || *p == '-';
    const long sign = *p == '-' ? 1 : -1;
    p += signed_;
    unsigned short parts[3] = {0, 0, 0};
    if (readTime(p, parts, strict) == 0) {
        if (signed_)
            strict = false;
        return false;
    }
    if (parts[0] > 24 || parts[1] > 59 || parts[2] > 59)
        strict = false;
    const auto atMost = [](unsigned short value, unsigned short most) {
        return value < most ? value : most;
    };
    eastOfUtc =
        sign * (atMost(parts[0], 24) * 3600L + atMost(parts[1], 59) * 60L + atMost(parts[2], 59));
    return true;
}

Rule readRule(const char* p)
{
    Rule rule;
    bool& strict = rule.wellFormed;
    if (!readName(p) || !(*p == '+' || *p == '-' || isDigit(*p)) ||
        !readOffset(p, rule.standard, strict)) {
        rule.wellFormed = false;
        return rule;
    }
    rule.named = true;
    rule.summer = rule.standard;
    if (*p == '\0')
        return rule;
    rule.summerTime = true;
    // Without a name of its own, summer time is UTC, by rules of its own.
    rule.summer = 0;
    if (readName(p)) {
        if (!readOffset(p, rule.summer, strict))
            rule.summer = rule.standard + 60 * 60;
    } else {
        strict = false;
    }
    if (!readChange(p, rule.changes[0], true, strict) ||
        !readChange(p, rule.changes[1], false, strict) || *p != '\0')
        strict = false;
    return rule;
}

bool isWellFormedRule(const char* text)
{
    return readRule(text).wellFormed;
}

// ---- Where the zone is.

const char* const defaultZone = "/etc/localtime";

// The file that glibc reads for a zone: the zone itself for a path, else
// in buffer, after its folder; null where glibc reads none.
const char* zoneFilePath(const char* zone, const char* folder, char* buffer, std::size_t size)
{
    if (zone == nullptr)
        return defaultZone;
    if (*zone == '/')
        return zone;
    if (*zone == '\0')
        return nullptr;
    if (folder == nullptr || *folder == '\0')
        folder = "/usr/share/zoneinfo";
    char* const last = buffer + size - 1;
    char* end = buffer;
    while (*folder != '\0' && end < last)
        *end++ = *folder++;
    if (end < last)
        *end++ = '/';
    while (*zone != '\0' && end < last)
        *end++ = *zone++;
    *end = '\0';
    return *zone == '\0' && *folder == '\0' ? buffer : nullptr;
}

#ifndef __GLIBC__
// Appends text, or a number, to a TZ value being written.
class Writer {
public:
    explicit Writer(char* to) : end(to) {}
    void text(const char* text)
    {
        while (*text != '\0')
            *end++ = *text++;
        *end = '\0';
    }
    void number(unsigned long number)
    {
        char digits[24];
        int length = 0;
        do
            digits[length++] = static_cast<char>('0' + number % 10);
        while ((number /= 10) != 0);
        while (length > 0)
            *end++ = digits[--length];
        *end = '\0';
    }
    // Seconds as [-]h:m:s.
    void duration(long seconds)
    {
        if (seconds < 0)
            text("-");
        const unsigned long size = static_cast<unsigned long>(seconds < 0 ? -seconds : seconds);
        number(size / 3600);
        text(":");
        number(size / 60 % 60);
        text(":");
        number(size % 60);
    }

private:
    char* end;
};

// Whether the C library gives the change's day as glibc does: not for the
// months and days that glibc reads past its tables.
bool isWritable(const Change& change)
{
    return change.form != 'M' || (change.month >= 1 && change.month <= 12 && change.day <= 6);
}

// The rule that this C library reads as glibc reads the original: each
// field written out as glibc has taken it.
void writeRule(const Rule& rule, char* to)
{
    Writer out(to);
    if (!rule.named || !isWritable(rule.changes[0]) || !isWritable(rule.changes[1])) {
        out.text("UTC0");
        return;
    }
    out.text("STD");
    out.duration(-rule.standard);
    // Summer time that starts as it ends never comes, for glibc; a C library
    // may give it the whole year instead.
    const Change& start = rule.changes[0];
    const Change& end = rule.changes[1];
    if (!rule.summerTime ||
        (start.form == end.form && start.day == end.day && start.month == end.month &&
         start.week == end.week && start.seconds - rule.standard == end.seconds - rule.summer))
        return;
    out.text("DST");
    out.duration(-rule.summer);
    for (const Change& change : rule.changes) {
        out.text(",");
        if (change.form == 'M') {
            // A week past the fifth is the last, as is the fifth; none, the first.
            const unsigned short week = change.week < 1 ? 1 : change.week > 5 ? 5 : change.week;
            out.text("M");
            out.number(change.month);
            out.text(".");
            out.number(week);
            out.text(".");
            out.number(change.day);
        } else {
            if (change.form == 'J')
                out.text("J");
            out.number(change.day);
        }
        out.text("/");
        out.duration(change.seconds);
    }
}
#endif

#ifndef __GLIBC__
// Zone data without a rule after its table, as this C library reads it as
// glibc does: marked as version 1 where it is (it takes version "\0" for
// 2), with the last transition's offset as its rule; in a file of its own,
// its descriptor's number written at number. Whether there is one.
bool amendedCopy(char* number)
{
    const int copy = memfd_create("zone", MFD_CLOEXEC);
    if (copy < 0)
        return false;
    if (data[4] == '\0')
        data[4] = '1';
    static char rule[32];
    Writer out(rule);
    out.text("\nSTD");
    out.duration(-ruleless.lastOffset);
    out.text("\n");
    std::size_t ruleLength = 0;
    while (rule[ruleLength] != '\0')
        ++ruleLength;
    if (write(copy, data, ruleless.tableEnd) != static_cast<ssize_t>(ruleless.tableEnd) ||
        write(copy, rule, ruleLength) != static_cast<ssize_t>(ruleLength)) {
        close(copy);
        return false;
    }
    Writer(number).number(static_cast<unsigned long>(copy));
    return true;
}
#endif

} // namespace

void settleZone()
{
    // TZ=zone and TZDIR=folder, the first of each, as getenv finds them.
    char* setting = nullptr;
    char* folderSetting = nullptr;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        char* const e = *entry;
        if (e[0] != 'T' || e[1] != 'Z')
            continue;
        if (e[2] == '=' && setting == nullptr)
            setting = e;
        else if (std::memcmp(e + 2, "DIR=", 4) == 0 && folderSetting == nullptr)
            folderSetting = e;
    }
    const char* zone = setting != nullptr ? setting + 3 : nullptr;
    // An empty TZ is UTC by the name of its file; a colon before a name
    // changes nothing.
    if (zone != nullptr && *zone == '\0')
        zone = "Universal";
    if (zone != nullptr && *zone == ':')
        ++zone;
    const bool named = zone != nullptr && *zone != '/';
    // "TZ=", and the path that this C library is to read, or a rule.
    static char newSetting[3 + 2 + PATH_MAX + 1] = "TZ=";
    char* const path = newSetting + 3 + 2;
    const char* const where = zoneFilePath(
        zone, folderSetting != nullptr ? folderSetting + 6 : nullptr, path, PATH_MAX + 1);
    const ZoneFile file = where != nullptr ? readZoneFile(where) : ZoneFile::missing;
    // What the C library reads of the environment from here on: TZ, and
    // TZDIR for glibc, and no more, as quendal reads nothing else of it,
    // which spares every lookup a search through the rest.
    static char* environment[3];
    char** next = environment;
#ifdef __GLIBC__
    // glibc reads what it is given: a file that is there but unusable is
    // hidden from it, which leaves TZ's name read as a rule.
    static char hidden[] = "TZ=:";
    static char nowhere[] = "TZDIR=/dev/null";
    if (file == ZoneFile::rejected && !named)
        *next++ = hidden;
    else if (setting != nullptr)
        *next++ = setting;
    if (file == ZoneFile::rejected && named)
        *next++ = nowhere;
    else if (folderSetting != nullptr)
        *next++ = folderSetting;
#else
    static char copyPath[] = "TZ=/proc/self/fd/\0\0\0\0\0\0\0\0\0\0";
    if (file == ZoneFile::usable && ruleless.is && amendedCopy(copyPath + 17)) {
        *next++ = copyPath;
    } else if (file == ZoneFile::usable && named) {
        // By its path, where this C library would look elsewhere for a name.
        char* start = path;
        if (*path != '/') {
            start -= 2;
            std::memcpy(start, "./", 2);
        }
        std::memcpy(start - 3, "TZ=", 3);
        *next++ = start - 3;
    } else if (file != ZoneFile::usable && (named || file == ZoneFile::rejected)) {
        if (named)
            writeRule(readRule(zone), newSetting + 3);
        else
            std::memcpy(newSetting + 3, "UTC0", 5);
        *next++ = newSetting;
    } else if (setting != nullptr) {
        *next++ = setting;
    }
#endif
    *next = nullptr;
    environ = environment;
}
