// SPDX-License-Identifier: MIT
// Runs a program as a user's shell would, and keeps what it did.
#pragma once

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

// The lines of a text, without their line ends, LF or CR LF.
std::vector<std::string> linesOf(const std::string& text);

// The bytes of a file that a program wrote; empty when there is none.
std::string readFile(const std::string& path);

// Copies the sources, their git checkout with them but no build tree, into a
// new folder; whether it could.
bool copySources(const std::string& to);

// What configures a tree of a test's own from sources, with the generator and
// the compiler of the build that runs the tests, and the options given.
std::vector<std::string> configureCommand(const std::string& sources, const std::string& tree,
                                          const std::vector<std::string>& options = {});

// Whether a program of this name is on PATH.
bool onPath(const std::string& program);

// A command run under faketime's own timestamp format: "@YYYY-MM-DD hh:mm:ss"
// starts the clock at a local time, "+Ns" or "-Ns" moves it, and a plain
// timestamp stops it there. The real-time clock alone is faked, so that a
// program that read another would not see the date. With a zone, TZ is set
// for the command.
std::vector<std::string> underFakeTime(const std::string& fakeTime,
                                       const std::vector<std::string>& command,
                                       const std::string& zone = "");

// What the Linux quendal writes and ends with at a fake time.
Outcome runQuendal(const std::string& fakeTime, const std::string& zone = "");
