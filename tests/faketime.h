// SPDX-License-Identifier: MIT
// Programs run at a faked date, by faketime, and the quendal that the tests
// run so.
#pragma once

#include "process.h"

#include <string>
#include <vector>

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

// What the Linux quendal writes and ends with at a fake time.
Outcome runQuendal(const std::string& fakeTime, const std::string& zone = "");
