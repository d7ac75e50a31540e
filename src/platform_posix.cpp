// SPDX-License-Identifier: MIT
// The system services on POSIX: local time through the C library, so that
// TZ and /etc/localtime count as for every program, and standard output
// through write(2), the whole report in one write when the process ends.

#include "platform.h"
#include "zone_posix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

// A 32-bit time_t ends on 2038-01-19, and every date after it would be lost.
static_assert(sizeof(std::time_t) >= 8,
              "time_t is narrower than 64 bits: build with -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64");

namespace {

char pending[256]; // far more than the report
std::size_t pendingLength = 0;

// Waits until standard output can take more: false when it never will.
bool awaitRoom()
{
    pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    while (poll(&out, 1, -1) < 0)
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
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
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
    // localtime_r need not read TZ itself.
    settleZone();
    tzset();
    std::tm local;
    if (localtime_r(&now.tv_sec, &local) == nullptr)
        return {};
    if (local.tm_year > INT_MAX - 1900) // a year that int cannot hold
        return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void writeText(std::string_view text)
{
    while (!text.empty()) {
        if (pendingLength == sizeof pending)
            flush();
        const std::size_t count = std::min(text.size(), sizeof pending - pendingLength);
        std::memcpy(pending + pendingLength, text.data(), count);
        pendingLength += count;
        text.remove_prefix(count);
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
