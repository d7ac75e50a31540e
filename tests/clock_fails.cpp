// SPDX-License-Identifier: MIT
// Preloaded into quendal: the real-time clock cannot be read, as on a system
// whose clock is not set up.

#include <cerrno>
#include <ctime>

extern "C" int clock_gettime(clockid_t, timespec*)
{
    errno = EINVAL;
    return -1;
}
