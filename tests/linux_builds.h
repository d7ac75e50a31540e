// SPDX-License-Identifier: MIT
// The Linux builds of quendal: this CPU's first, then each cross build's,
// with the emulator that runs it here and the facts of its CPU. The
// environment's QUENDAL, where set, names the program to test instead of
// this CPU's build: an installed quendal, say.
#pragma once

#include "build_facts.h"
#include "faketime.h"
#include "process.h"
#include "text.h"
#include "tools.h"

#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

struct LinuxBuild {
    std::string cpu;                  // "native", or Debian's name: arm64, armhf, ...
    std::string rpmArchitecture;      // RPM's name for it: aarch64, armv7hl, ...
    std::vector<std::string> command; // what runs it: [emulator words...] program
    std::vector<std::string> sweep;   // what runs its sweep of the calculation
    std::string compiler;             // the compiler that built it
    std::string machine;              // its CPU, as uname -m names it
};

inline const std::vector<LinuxBuild> linuxBuilds = [] {
    std::vector<LinuxBuild> builds = {LINUX_BUILDS};
    builds.front().command = {quendalUnderTest()};
    return builds;
}();

// The static builds, linked against musl, each run by qemu-user, its own
// CPU's too: faketime reaches no static program, but qemu takes the clock it
// gives the program from faketime.
struct StaticBuild {
    std::string machine;              // its CPU, as uname -m names it
    std::vector<std::string> command; // qemu-user and the program
    std::vector<std::string> sweep;   // what runs its sweep of the calculation
    std::string archive;              // its release archive
    bool pie;                         // static-pie, unless its toolchain file says otherwise
};

inline const std::vector<StaticBuild> staticBuilds = {STATIC_BUILDS};

// Skips a test of the static builds where the build made none, saying what
// makes this CPU's.
#define SKIP_WITHOUT_STATIC_BUILDS()                                                               \
    SKIP_UNLESS_BUILT("the static quendal",                                                        \
                      staticBuilds.empty() ? "" : staticBuilds.front().archive,                    \
                      LINUX_STATIC_PACKAGES)

// The static builds, for the tests that every Linux build passes.
inline const std::vector<LinuxBuild> staticLinuxBuilds = [] {
    std::vector<LinuxBuild> builds;
    for (const StaticBuild& build : staticBuilds)
        builds.push_back({build.machine, "", build.command, build.sweep, "", build.machine});
    return builds;
}();

// How gtest shows a build: by its CPU.
inline void PrintTo(const LinuxBuild& build, std::ostream* out)
{
    *out << build.cpu;
}

inline void PrintTo(const StaticBuild& build, std::ostream* out)
{
    *out << build.machine;
}

// A test's name for a build.
inline std::string nameOfLinuxBuild(const testing::TestParamInfo<LinuxBuild>& info)
{
    return info.param.cpu;
}

inline std::string nameOfStaticBuild(const testing::TestParamInfo<StaticBuild>& info)
{
    return info.param.machine;
}

// The other CPUs that the build was asked to make quendal for.
inline std::vector<std::string> linuxCpusAskedFor()
{
    return wordsOf(QUENDAL_LINUX_CPUS);
}
