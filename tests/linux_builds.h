// SPDX-License-Identifier: MIT
// The Linux builds of quendal: this CPU's first, then each cross build's,
// with the emulator that runs it here and the facts of its CPU. The
// environment's QUENDAL, where set, names the program to test instead of
// this CPU's build: an installed quendal, say.
#pragma once

#include "build_facts.h"
#include "process.h"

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
    std::string hardeningDiffers;     // the lines of hardening-check that differ on it
};

inline const std::vector<LinuxBuild> linuxBuilds = [] {
    std::vector<LinuxBuild> builds = {LINUX_BUILDS};
    builds.front().command = {quendalUnderTest()};
    return builds;
}();

// How gtest shows a build: by its CPU.
inline void PrintTo(const LinuxBuild& build, std::ostream* out)
{
    *out << build.cpu;
}

// A test's name for a build.
inline std::string nameOfLinuxBuild(const testing::TestParamInfo<LinuxBuild>& info)
{
    return info.param.cpu;
}

// The other CPUs that the build was asked to make quendal for.
inline std::vector<std::string> linuxCpusAskedFor()
{
    std::istringstream words(QUENDAL_LINUX_CPUS);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}
