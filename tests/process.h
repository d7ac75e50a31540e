// SPDX-License-Identifier: MIT
// Runs a program as a user's shell would, and keeps what it did.
#pragma once

#include "build_facts.h"

#include <string>
#include <vector>

struct Outcome {
    std::string out;
    std::string err;
    int status = -1;         // the exit status, or 128 + the signal that ended it
    double cpuSeconds = 0.0; // the processor time it took, user and system
};

// How long a full pipe is held full before the test reads it.
constexpr double fullPipeSeconds = 0.5;

enum class Output {
    captured,   // standard output is a pipe that the test reads
    brokenPipe, // standard output is a pipe whose reader has already gone
    fullPipe,   // a non-blocking pipe, full when the program starts, that the
                // test drains fullPipeSeconds later; out holds what came after
};

Outcome run(const std::vector<std::string>& command, Output output = Output::captured);

// A command with more words after it.
std::vector<std::string> joined(std::vector<std::string> command,
                                const std::vector<std::string>& more);

// The lines of a text, without their line ends, LF or CR LF.
std::vector<std::string> linesOf(const std::string& text);

// The last size characters of a text, the end of a long log worth showing.
std::string endOf(const std::string& text, std::size_t size);

// The files and links below a folder, by their paths from it, in order.
std::vector<std::string> filesBelow(const std::string& folder);

// The bytes of a file that a program wrote; empty when there is none.
std::string readFile(const std::string& path);

// Copies the sources, their git checkout with them but no build tree, into a
// new folder; whether it could.
bool copySources(const std::string& to);

// What configures a tree of a test's own from sources, with the generator and
// the compiler of the build that runs the tests, and the options given.
std::vector<std::string> configureCommand(const std::string& sources, const std::string& tree,
                                          const std::vector<std::string>& options = {});

// The targets that a configured tree can build.
std::vector<std::string> targetsOf(const std::string& tree);
bool hasTarget(const std::string& tree, const std::string& target);

// The CPUs that a configured tree cross-builds quendal for, in order.
std::vector<std::string> crossBuildsOf(const std::string& tree);

// How many jobs a build that a test starts may run at once: JOBS, as
// scripts/test-all is given it, else one for each processor.
int buildJobs();

// Whether a program of this name is on PATH.
bool onPath(const std::string& program);

// The quendal whose behaviour the tests check: the environment's QUENDAL,
// an installed one say, where it is set, else this CPU's build.
std::string quendalUnderTest();

// The offset, as faketime takes it, that brings the clock to a moment given
// in seconds since 1970, as it is when the command starts: seconds late on a
// loaded machine, so a test's moments lie hours away from a change of date.
std::string offsetTo(long long moment);

// A command run under faketime's own timestamp format: "@YYYY-MM-DD hh:mm:ss"
// starts the clock at a local time, "+Ns" or "-Ns" moves it, and a plain
// timestamp stops it there. The real-time clock alone is faked, so that a
// program that read another would not see the date. With a zone, TZ is set
// for the command. With a time limit, the command is killed once it has run
// that many seconds: inside faketime, which must end by itself to remove its
// shared memory, and by SIGKILL, as an emulator may not end at SIGTERM;
// faketime itself is killed a minute later, where what the command left
// running keeps it waiting. faketime never meets the state of an earlier one
// that had the same process id.
std::vector<std::string> underFakeTime(const std::string& fakeTime,
                                       const std::vector<std::string>& command,
                                       const std::string& zone = "", int limitSeconds = 0);

// The exit status of a command that its time limit ended.
constexpr int killedByItsTimeLimit = 137;

// What the Linux quendal writes and ends with at a fake time.
Outcome runQuendal(const std::string& fakeTime, const std::string& zone = "");

// The command as the user nobody runs it where the tests run as root, as
// makepkg refuses root and a mode is seen to hold only against another user:
// owned, and all below it, handed to nobody, and folder, which holds it,
// opened for others to pass through. The command itself where the tests are
// not root; empty where the handing over failed.
std::vector<std::string> asNobodyWhereRoot(const std::string& folder, const std::string& owned,
                                           std::vector<std::string> command);
