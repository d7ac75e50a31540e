// SPDX-License-Identifier: MIT
#include "faketime.h"

#include "build_facts.h"

#include <cstdlib>
#include <ctime>

std::string quendalUnderTest()
{
    const char* installed = std::getenv("QUENDAL");
    return installed != nullptr && *installed != '\0' ? installed : BUILT_QUENDAL;
}

std::string offsetTo(long long moment)
{
    const long long seconds = moment - static_cast<long long>(std::time(nullptr));
    return (seconds < 0 ? "" : "+") + std::to_string(seconds) + "s";
}

std::vector<std::string> underFakeTime(const std::string& fakeTime,
                                       const std::vector<std::string>& command,
                                       const std::string& zone, int limitSeconds)
{
    std::vector<std::string> full;
    // faketime waits for every process that the command started, a Windows
    // service that a run under Wine started among them: it ends a minute
    // after the command's own limit at the latest.
    if (limitSeconds > 0)
        full = {"timeout", "-s", "KILL", std::to_string(limitSeconds + 60)};
    full.insert(full.end(), {"env", "FAKETIME_DONT_FAKE_MONOTONIC=1"});
    if (!zone.empty())
        full.push_back("TZ=" + zone);
    // faketime names its semaphore and shared memory by its process id, and
    // fails at once where they are there already: whatever has this
    // process's id was left by a process that has ended. glibc keeps them
    // in /dev/shm.
    full.insert(full.end(), {"sh", "-c",
                             "rm -f \"/dev/shm/sem.faketime_sem_$$\" \"/dev/shm/faketime_shm_$$\"; "
                             "exec faketime -f \"$@\"",
                             "sh", fakeTime});
    if (limitSeconds > 0)
        full.insert(full.end(),
                    {"timeout", "--foreground", "-s", "KILL", std::to_string(limitSeconds)});
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

Outcome runQuendal(const std::string& fakeTime, const std::string& zone)
{
    return run(underFakeTime(fakeTime, {quendalUnderTest()}, zone));
}
