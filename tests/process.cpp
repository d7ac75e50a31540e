// SPDX-License-Identifier: MIT
#include "process.h"

#include "build_facts.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts a program in a child process with its two outputs in pipes, reads both until they close,
// then reaps the child for its status and processor time. run() does all of that, with fill
// stuffing a pipe before the fork and drain emptying the pipes after it. The functions that wrap a
// command only put words such as setpriv or unshare in front of it and leave the running to the
// caller. asNobodyWhereRoot, though, changes modes and owners on disk as soon as it is called as
// root.
void drain(int fd, std::string& into, bool& open)
{
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0)
        into.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || errno != EINTR)
        open = false;
}

// Fills a pipe made non-blocking until it takes no more; the count of bytes.
std::size_t fill(int fd)
{
    // Nothing reads yet, so a blocking write would hang here once the pipe is full. The flag
    // belongs to the open pipe, not to the descriptor, so the child's standard output is
    // non-blocking too.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const char filler[4096] = {};
    std::size_t count = 0;
    for (ssize_t put; (put = write(fd, filler, sizeof filler)) > 0;)
        count += static_cast<std::size_t>(put);
    return count;
}

} // namespace

Outcome run(const std::vector<std::string>& command, Output output)
{
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return {};
    // Gone before the program starts, so that its first write meets a broken
    // pipe however fast it runs.
    if (output == Output::brokenPipe)
        close(outPipe[0]);
    const std::size_t filled = output == Output::fullPipe ? fill(outPipe[1]) : 0;

    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);

        // The program must meet a broken pipe with the default action in
        // force, as it would under a shell.
        std::signal(SIGPIPE, SIG_DFL);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        if (output != Output::brokenPipe)
            close(outPipe[0]);
        // Nothing to read, as when a script runs it with no input.
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing != STDIN_FILENO) {
            dup2(nothing, STDIN_FILENO);
            close(nothing);
        }
        execvp(argv[0], argv.data());
        // _exit, not exit: the child is a copy of the test process and must not flush its buffers
        // or run its exit handlers. 127 is what a shell gives for a command not found.
        _exit(127);
    }
    // While the parent held a write end, the pipes would never report their end and the loop below
    // would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    if (output == Output::fullPipe)
        usleep(static_cast<useconds_t>(fullPipeSeconds * 1e6)); // while the program finds no room

    Outcome outcome;
    bool outOpen = output != Output::brokenPipe;
    bool errOpen = true;
    while (outOpen || errOpen) {
        // Both pipes are watched at once, since a program blocked on a full one would never close
        // the other. poll skips a descriptor of -1 and leaves its revents 0.
        pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                         {errOpen ? errPipe[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        // Any event counts, not just POLLIN: a closed pipe may report POLLHUP alone, and it takes
        // a read of 0 bytes for drain to mark it closed.
        if (fds[0].revents != 0)
            drain(outPipe[0], outcome.out, outOpen);
        if (fds[1].revents != 0)
            drain(errPipe[0], outcome.err, errOpen);
    }
    if (output != Output::brokenPipe)
        close(outPipe[0]);
    close(errPipe[0]);
    // The filler went in first, so it comes out first: with 65536 bytes filled, the program's own
    // output starts at offset 65536. In the other modes filled is 0 and nothing is cut.
    outcome.out.erase(0, filled);

    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // A program ended by SIGPIPE, signal 13, gives 141.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The child's own time and that of the processes it waited for.
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    outcome.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return outcome;
}

std::vector<std::string> joined(std::vector<std::string> command,
                                const std::vector<std::string>& more)
{
    command.insert(command.end(), more.begin(), more.end());
    return command;
}

bool onPath(const std::string& program)
{
    return run({"sh", "-c", "command -v \"$0\"", program}).status == 0;
}

std::vector<std::string> asNobodyWhereRoot(const std::string& folder, const std::string& owned,
                                           std::vector<std::string> command)
{
    if (geteuid() != 0)
        return command;
    std::filesystem::permissions(folder, std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    if (run({"chown", "-R", "nobody:nogroup", owned}).status != 0)
        return {};
    return joined({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"}, command);
}

std::vector<std::string> withoutPrivileges(std::vector<std::string> command)
{
    if (geteuid() != 0)
        return command;
    // The user stays root, but a program that root executes gains its capabilities from these two
    // sets, so emptying both leaves it none.
    return joined({"setpriv", "--bounding-set=-all", "--inh-caps=-all", "--"}, command);
}

std::vector<std::string> withMountsOfItsOwn(const std::vector<std::string>& mountedOn,
                                            const std::vector<std::string>& command)
{
    // By default unshare makes the mounts private from / down, which fails where / is no mount;
    // the script below does it instead.
    std::vector<std::string> line = {"unshare", "--mount", "--propagation", "unchanged"};
    if (geteuid() != 0)
        line.push_back("--map-root-user");
    line.insert(
        line.end(),
        {"sh", "-c",
         "if mount --make-rprivate / 2>/dev/null; then\n"
         "    while [ \"$1\" != -- ]; do shift; done\n"
         "else\n"
         "    while [ \"$1\" != -- ]; do\n"
         "        mount --make-private \"$(findmnt -n -f -o TARGET --target \"$1\")\" || exit 99\n"
         "        shift\n"
         "    done\n"
         "fi\n"
         "shift\n"
         "exec \"$@\"",
         "sh"});
    // The script shifts through these paths up to the "--", drops that and executes the rest, so
    // no path may itself be "--".
    line.insert(line.end(), mountedOn.begin(), mountedOn.end());
    line.push_back("--");
    return joined(line, command);
}
