// SPDX-License-Identifier: MIT
// Runs a program as a user's shell would, and keeps what it did.
#pragma once

#include "build_facts.h"

#include <string>
#include <vector>

struct Outcome {
    std::string out;
    std::string err;
    int status = -1; // the exit status, or 128 + the signal that ended it
};

// How long a full pipe is held full before the test reads it.
constexpr double fullPipeSeconds = 0.5;

enum class Output {
    captured,   // standard output is a pipe that the test reads
    brokenPipe, // standard output is a pipe whose reader has already gone
    fullPipe,   // a non-blocking pipe, full when the program starts, that the
                // test drains fullPipeSeconds later; out holds what came after
};

// Runs a command in a process group of its own, and reads its output until
// the command itself has ended, however long what it started holds the pipes
// open; then ends what is left of the group. With a time limit, the group is
// ended once the command has run that many seconds, and the status is
// killedByItsTimeLimit.
Outcome run(const std::vector<std::string>& command, Output output = Output::captured,
            int limitSeconds = 0);

// The exit status of a command that its time limit ended, by SIGKILL.
constexpr int killedByItsTimeLimit = 137;

// Ends every process that the test program still has as its child (a
// daemon that a command started outside its group comes to the test program,
// which takes such orphans, as tests/test_main.cpp has it), once a test is
// over; the command line of each that was still running, for the test to
// fail with.
std::vector<std::string> endWhatIsLeftRunning();

// A command with more words after it.
std::vector<std::string> joined(std::vector<std::string> command,
                                const std::vector<std::string>& more);

// Whether a program of this name is on PATH.
bool onPath(const std::string& program);

// The command as the user nobody runs it where the tests run as root, as
// makepkg refuses root and a mode is seen to hold only against another user:
// owned, and all below it, handed to nobody, and folder, which holds it,
// opened for others to pass through. The command itself where the tests are
// not root; empty where the handing over failed.
std::vector<std::string> asNobodyWhereRoot(const std::string& folder, const std::string& owned,
                                           std::vector<std::string> command);

// A command in a mount namespace of its own (and a user namespace of its
// own where the tests are not root), where what it mounts on each path of
// mountedOn reaches no other namespace: every mount is made private where
// the root is a mount, and else, as in a chroot, where the mount that holds
// the root cannot be named, each mount that holds one of those paths.
std::vector<std::string> withMountsOfItsOwn(const std::vector<std::string>& mountedOn,
                                            const std::vector<std::string>& command);

// A command bound by the files' modes as any user is: where the tests run as
// root, with none of root's capabilities, so that it still owns what root
// owns and reaches what root reaches, the project under a closed /root too.
std::vector<std::string> withoutPrivileges(std::vector<std::string> command);
