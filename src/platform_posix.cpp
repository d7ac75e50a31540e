// The system services on POSIX: local time through the C library, so that
// TZ and /etc/localtime count as for every program, and standard output
// through write(2), the whole report in one write when the process ends.

#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

char pending[256]; // far more than the report
std::size_t pendingLength = 0;

void flush()
{
    // A reader that has gone away must not end the run by SIGPIPE: the exit
    // status is what the caller tests, so a broken pipe is a failed write
    // like a full disk, and the run goes on regardless.
    std::signal(SIGPIPE, SIG_IGN);

    std::string_view text{pending, pendingLength};
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    pendingLength = 0;
}

} // namespace

CalendarDate todayDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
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
    _exit(status & 0xFF);
}
