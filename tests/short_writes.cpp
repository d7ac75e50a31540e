// SPDX-License-Identifier: MIT
// Preloaded into quendal: write() on standard output fails once with EINTR,
// as a signal may make it, and then takes at most five bytes a call, as a
// slow pipe or terminal may.

#include <cerrno>
#include <cstddef>
#include <dlfcn.h>
#include <unistd.h>

extern "C" ssize_t write(int fd, const void* data, std::size_t count)
{
    using Write = ssize_t (*)(int, const void*, std::size_t);
    static const auto next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    static bool interrupted = false;
    if (fd == STDOUT_FILENO) {
        if (!interrupted) {
            interrupted = true;
            errno = EINTR;
            return -1;
        }
        count = count < 5 ? count : 5;
    }
    return next(fd, data, count);
}
