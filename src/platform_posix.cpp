// The system services on POSIX: local time through the C library, so that
// TZ and /etc/localtime count as for every program; output through write(2).

#include "platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <unistd.h>

CalendarDate todayDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
        return {};
    if (local.tm_year > INT_MAX - 1900)
        return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void writeText(std::string_view text)
{
    // A reader that has gone away must not end the run by SIGPIPE: the exit
    // status is what the caller tests, so a broken pipe is just a failed write.
    static bool brokenPipeIgnored = false;
    if (!brokenPipeIgnored) {
        std::signal(SIGPIPE, SIG_IGN);
        brokenPipeIgnored = true;
    }

    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void endProcess(int status)
{
    _exit(status & 0xFF);
}
