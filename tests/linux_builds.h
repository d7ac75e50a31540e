// SPDX-License-Identifier: MIT
// The Linux builds of quendal: this CPU's first, then each cross build's,
// with the emulator that runs it here.
#pragma once

#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct LinuxBuild {
    std::string cpu;                  // "native", or Debian's name: arm64, armhf, ...
    std::vector<std::string> command; // what runs it: [emulator words...] program
};

const LinuxBuild linuxBuilds[] = {
#include "linux_builds.inc"
};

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

// RPM's name for another CPU that Debian calls cpu.
inline std::string rpmArchitectureOf(const std::string& cpu)
{
    static const std::map<std::string, std::string> names = {
        {"arm64", "aarch64"},   {"armel", "armv5tel"},    {"armhf", "armv7hl"},
        {"i386", "i686"},       {"mips64el", "mips64el"}, {"mipsel", "mipsel"},
        {"ppc64el", "ppc64le"}, {"riscv64", "riscv64"},   {"s390x", "s390x"},
    };
    const auto name = names.find(cpu);
    return name == names.end() ? "unknown CPU " + cpu : name->second;
}

// The other CPUs that the build was asked to make quendal for.
inline std::vector<std::string> linuxCpusAskedFor()
{
    std::istringstream words(QUENDAL_LINUX_CPUS);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}
