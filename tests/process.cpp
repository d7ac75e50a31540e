// SPDX-License-Identifier: MIT
#include "process.h"

#include "build_facts.h"
#include "files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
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
#include <sys/pidfd.h>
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

// Reads what a pipe holds, without waiting for more.
void drainStanding(int fd, std::string& into)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (bool open = true; open;)
        drain(fd, into, open);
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

Outcome run(const std::vector<std::string>& command, Output output, int limitSeconds)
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
        setpgid(0, 0);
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
        _exit(127);
    }
    // Here too, so that the group is there before either side goes on.
    setpgid(child, child);
    close(outPipe[1]);
    close(errPipe[1]);
    // Readable once the program has ended, whoever else holds its pipes.
    const int ended = pidfd_open(child, 0);
    if (output == Output::fullPipe)
        usleep(static_cast<useconds_t>(fullPipeSeconds * 1e6)); // while the program finds no room

    Outcome outcome;
    bool outOpen = output != Output::brokenPipe;
    bool errOpen = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    bool timedOut = false;
    for (bool running = true; running;) {
        pollfd fds[3] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                         {errOpen ? errPipe[0] : -1, POLLIN, 0},
                         {ended, POLLIN, 0}};
        int wait = -1;
        if (limitSeconds > 0 && !timedOut)
            wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(
                       deadline - std::chrono::steady_clock::now())
                       .count()));
        const int ready = poll(fds, 3, wait);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready == 0) {
            killpg(child, SIGKILL);
            timedOut = true;
        }
        if (fds[0].revents != 0)
            drain(outPipe[0], outcome.out, outOpen);
        if (fds[1].revents != 0)
            drain(errPipe[0], outcome.err, errOpen);
        running = fds[2].revents == 0 && (ended >= 0 || outOpen || errOpen);
    }
    // What the program wrote before it ended is in the pipes: read to where
    // they stand, not to an end that a process it left may never give.
    if (outOpen)
        drainStanding(outPipe[0], outcome.out);
    if (errOpen)
        drainStanding(errPipe[0], outcome.err);
    if (output != Output::brokenPipe)
        close(outPipe[0]);
    close(errPipe[0]);
    outcome.out.erase(0, filled);

    // The program is a zombie until it is waited for, so its group's number
    // cannot have gone to another yet.
    killpg(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The rest of the group comes to the test program as each parent ends:
    // waited for, for ten seconds at most, which SIGKILL takes only where
    // the kernel holds a process.
    for (int tries = 0; tries < 10000 && killpg(child, 0) == 0; ++tries) {
        while (waitpid(-child, nullptr, WNOHANG) > 0) {
        }
        usleep(1000);
    }
    if (ended >= 0)
        close(ended);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

std::vector<std::string> endWhatIsLeftRunning()
{
    std::vector<std::string> left;
    // Each child that is ended hands its own children to the test program,
    // to be ended in the next round.
    for (bool more = true; more;) {
        std::vector<pid_t> running;
        std::error_code unreadable;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", unreadable)) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            // pid (comm) state ppid ...: the name may hold blanks and ")".
            const std::string stat = readFile(entry.path() / "stat");
            char state = 0;
            long parent = 0;
            std::istringstream after(stat.substr(stat.rfind(')') + 1));
            if (!(after >> state >> parent) || parent != getpid() || state == 'Z')
                continue;
            std::string commandLine = readFile(entry.path() / "cmdline");
            std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
            left.push_back(name + " " + commandLine);
            running.push_back(static_cast<pid_t>(std::stol(name)));
        }
        for (const pid_t pid : running)
            kill(pid, SIGKILL);
        for (const pid_t pid : running)
            waitpid(pid, nullptr, 0);
        more = !running.empty();
    }
    // Those that ended by themselves.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    return left;
}
