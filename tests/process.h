// SPDX-License-Identifier: MIT
// Runs a program as a user's shell would, and keeps what it did.
#pragma once

#include <string>
#include <vector>

struct Outcome {
    std::string out;
    std::string err;
    int status = -1; // the exit status, or 128 + the signal that ended it
};

enum class Output {
    captured,   // standard output is a pipe that the test reads
    brokenPipe, // standard output is a pipe whose reader has already gone
    fullPipe,   // a non-blocking pipe, full when the program starts, that the
                // test drains a moment later; out holds what came after
};

Outcome run(const std::vector<std::string>& command, Output output = Output::captured);

// The bytes of a file that a program wrote; empty when there is none.
std::string readFile(const std::string& path);

// Whether a program of this name is on PATH.
bool onPath(const std::string& program);

// A command run under faketime's own timestamp format: "@YYYY-MM-DD hh:mm:ss"
// starts the clock at a local time, "+Ns" or "-Ns" moves it, and a plain
// timestamp stops it there. With a zone, TZ is set for the command.
std::vector<std::string> underFakeTime(const std::string& fakeTime,
                                       const std::vector<std::string>& command,
                                       const std::string& zone = "");

// What the Linux quendal writes and ends with at a fake time.
Outcome runQuendal(const std::string& fakeTime, const std::string& zone = "");
