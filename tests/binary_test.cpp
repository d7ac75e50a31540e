// SPDX-License-Identifier: MIT
// The built quendal as a distribution would inspect it before shipping it:
// this CPU's, and the hardening and sections of every CPU's.

#include "linux_builds.h"
#include "process.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::string quendal = QUENDAL_PATH;

TEST(QuendalBinary, NeedsTheCLibraryAlone)
{
    const Outcome ldd = run({"ldd", quendal});
    ASSERT_EQ(ldd.status, 0) << ldd.err;
    std::size_t start = 0;
    int libraries = 0;
    while (start < ldd.out.size()) {
        const std::size_t end = ldd.out.find('\n', start);
        const std::string line = ldd.out.substr(start, end - start);
        start = end == std::string::npos ? ldd.out.size() : end + 1;
        if (line.find("linux-vdso") != std::string::npos ||
            line.find("ld-linux") != std::string::npos)
            continue;
        EXPECT_NE(line.find("libc.so.6"), std::string::npos) << "needs more than libc: " << line;
        ++libraries;
    }
    EXPECT_EQ(libraries, 1) << ldd.out;
}

class LinuxBinary : public testing::TestWithParam<LinuxBuild> {
protected:
    const std::string& program() const { return GetParam().command.back(); }
};

TEST_P(LinuxBinary, IsHardenedAsDebianBuildsIt)
{
    if (!onPath("hardening-check"))
        GTEST_SKIP() << "hardening-check is missing: apt-get install devscripts";
    const Outcome check = run({"hardening-check", program()});
    for (const std::string feature : {"Position Independent Executable", "Stack protected",
                                      "Read-only relocations", "Immediate binding"})
        EXPECT_NE(check.out.find(" " + feature + ": yes"), std::string::npos) << feature << " in:\n"
                                                                              << check.out;
}

TEST_P(LinuxBinary, CarriesNoSymbolsOrToolchainComment)
{
    const Outcome sections = run({"readelf", "-S", "-W", program()});
    ASSERT_EQ(sections.status, 0) << sections.err;
    for (const std::string section : {".comment", ".symtab", ".debug_info"})
        EXPECT_EQ(sections.out.find(" " + section + " "), std::string::npos) << section;
}

INSTANTIATE_TEST_SUITE_P(On, LinuxBinary, testing::ValuesIn(linuxBuilds), nameOfLinuxBuild);

} // namespace
