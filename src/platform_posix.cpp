// SPDX-License-Identifier: MIT
// The system services on POSIX: today's date from the clock, told in the
// zone that every program of the system tells local time in, which quendal
// finds and reads itself (zone.h); and standard output through write(2), the
// whole report in one write when the process ends.

#include "platform.h"
#include "zone.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// A 32-bit time_t ends on 2038-01-19, and every date after it would be lost.
static_assert(sizeof(std::time_t) >= 8,
              "time_t is narrower than 64 bits: build with -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64");

namespace {

// ---- The zone.

// A zone file whole, or none: the largest zone is a few KiB, and a file of
// more than a MiB holds none.
constexpr std::size_t largestZoneFile = 1 << 20;
unsigned char zoneBytes[largestZoneFile + 1];

// The file is opened and closed through syscall(), as the process ends: a
// dynamically linked program pays at its start for each function of the C
// library that it calls, with a lookup by name that costs more than reading
// the zone. fstat is the C library's, as it works on every kernel and word
// size, and so is read, whose fortified form checks each read against the
// buffer.
int openFile(const char* path)
{
    return static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

bool isRegularFile(int file)
{
    struct stat status;
    return fstat(file, &status) == 0 && S_ISREG(status.st_mode);
}

// A zone's file, read whole, where it is a regular file: nothing else is
// read, as a FIFO would hold the run for ever and a device answer without
// end. Nothing where it cannot be opened, as for every other program; no
// bytes, which are no zone, where it is there but is no regular file or
// cannot be read whole.
std::optional<std::span<const unsigned char>> readZoneFile(const char* path)
{
    const int file = openFile(path);
    if (file < 0)
        return std::nullopt;
    std::size_t size = 0;
    ssize_t got = -1;
    if (isRegularFile(file))
        while ((got = read(file, zoneBytes + size, sizeof zoneBytes - size)) > 0 &&
               (size += static_cast<std::size_t>(got)) < sizeof zoneBytes) {
        }
    syscall(SYS_close, file);
    return got == 0 ? std::span<const unsigned char>{zoneBytes, size}
                    : std::span<const unsigned char>{};
}

// A file of the zone folder, TZDIR, else /usr/share/zoneinfo: its path in
// path, where it fits, and its name as it stands there, or where the path is
// longer than a path may be, and so names no file, as it stands in name.
struct ZoneFolderFile {
    bool fits;
    std::string_view name;
};

ZoneFolderFile inZoneFolder(const char* name, char (&path)[PATH_MAX])
{
    const char* folder = std::getenv("TZDIR");
    if (folder == nullptr || *folder == '\0')
        folder = "/usr/share/zoneinfo";
    std::size_t length = 0;
    std::size_t nameStart = 0;
    for (const char* part : {folder, "/", name}) {
        nameStart = length;
        for (; *part != '\0'; ++part, ++length)
            if (length < sizeof path - 1)
                path[length] = *part;
    }
    const bool fits = length < sizeof path;
    path[fits ? length : 0] = '\0';
    return {fits, {fits ? path + nameStart : name, length - nameStart}};
}

// The zone as every program of the system finds it. TZ unset: the zone of
// /etc/localtime. Empty: UTC. Otherwise, after a ':' if it has one, a path,
// or the name of a file in the zone folder; where no such file is a zone, a
// name is a rule, whose summer time, where it gives no dates, has those of
// the folder's posixrules, which is read for such a rule alone. UTC wherever
// neither the file nor the rule is a zone.
Zone localZone()
{
    const char* setting = std::getenv("TZ");
    if (setting == nullptr)
        setting = "/etc/localtime";
    if (*setting == ':')
        ++setting;
    if (*setting == '\0')
        return {};
    if (*setting == '/') {
        const auto data = readZoneFile(setting);
        return data ? Zone::ofData(*data) : Zone{};
    }
    static char path[PATH_MAX];
    const ZoneFolderFile file = inZoneFolder(setting, path);
    if (const auto data = file.fits ? readZoneFile(path) : std::nullopt) {
        const Zone zone = Zone::ofData(*data);
        if (zone.fault() == ZoneFault::none)
            return zone;
    }
    Zone zone = Zone::ofRule(file.name);
    if (zone.lacksDates()) {
        static char rulesPath[PATH_MAX];
        if (const auto rules =
                inZoneFolder("posixrules", rulesPath).fits ? readZoneFile(rulesPath) : std::nullopt)
            zone.takeDatesOf(*rules);
    }
    return zone;
}

// ---- Standard output.

char pending[256]; // far more than the report
std::size_t pendingLength = 0;

// Waits until standard output can take more: false when it never will.
bool awaitRoom()
{
    pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    while (syscall(SYS_ppoll, &out, 1, nullptr, nullptr, 0) < 0)
        if (errno != EINTR)
            return false;
    return (out.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

void flush()
{
    // A reader that has gone away, or a file that may grow no more, must not
    // end the run by a signal: the exit status is what the caller tests, so
    // either is a failed write like a full disk, and the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    std::string_view text{pending, pendingLength};
    while (!text.empty()) {
        const long written = syscall(SYS_write, STDOUT_FILENO, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        // A non-blocking output inherited from the caller, full for now.
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && awaitRoom())
            continue;
        break;
    }
    pendingLength = 0;
}

} // namespace

CalendarDate todayDate()
{
    // The clock's failure is its return value, so every second is a date,
    // 1969-12-31 23:59:59 UTC too.
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return {};
    return localDate(localZone(), now.tv_sec);
}

void writeText(std::string_view text)
{
    while (!text.empty()) {
        if (pendingLength == sizeof pending)
            flush();
        std::size_t length = pendingLength;
        for (; length < sizeof pending && !text.empty(); text.remove_prefix(1))
            pending[length++] = text.front();
        pendingLength = length;
    }
}

void endProcess(int status)
{
    flush();
    // _exit itself, as the kernel has it: one function of the C library
    // fewer for the start of a dynamically linked quendal to look up.
    syscall(SYS_exit_group, status & 0xFF);
    __builtin_unreachable();
}
