// SPDX-License-Identifier: MIT
// The built quendal as a distribution would inspect it before shipping it:
// this CPU's, and the hardening and sections of every CPU's.

#include "linux_builds.h"
#include "process.h"
#include "text.h"
#include "toolchain_probe.h"
#include "tools.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>

namespace {

class LinuxBinary : public testing::TestWithParam<LinuxBuild> {
protected:
    const std::string& program() const { return GetParam().command.back(); }
};

// What hardening-check says of quendal, line by line, on a CPU, as that
// CPU's compiler gives it; the test says why where it differs.
// PIE, fortified calls, RELRO and immediate binding are there on every one,
// and the stack protector wherever the compiler has one: hppa's and
// alpha's have none. Two lines are as the CPU's compiler gives a program of
// a few lines with every protection it has: hardening-check sees
// -fstack-clash-protection only in a frame larger than a page, which
// quendal has none of, and only on this CPU, whose objdump alone reads the
// code; and -fcf-protection marks a program for IBT and shadow stacks only
// where every object linked into it is marked, its start-up files too,
// which Debian 12's are not. quendal forces no mark.
std::string hardeningOf(const LinuxBuild& build, std::string& why)
{
    const bool stackProtector = compilerTakes(build.compiler, "-fstack-protector-strong");
    if (!stackProtector)
        why = build.compiler + " has no stack protector for this CPU";
    const std::vector<std::string> probe = hardeningCheckOfAProgramBuiltBy(build.compiler);
    const auto probeSays = [&probe](const std::string& name) {
        const auto line =
            std::find_if(probe.begin(), probe.end(), [&name](const std::string& said) {
                return said.starts_with(" " + name + ":");
            });
        return line == probe.end() ? "(hardening-check said nothing of " + name + ")" : *line;
    };
    return std::string(" Position Independent Executable: yes\n") +
           " Stack protected: " + (stackProtector ? "yes" : "no, not found!") +
           "\n"
           " Fortify Source functions: yes\n"
           " Read-only relocations: yes\n"
           " Immediate binding: yes\n" +
           probeSays("Stack clash protection") + "\n" + probeSays("Control flow integrity") + "\n";
}

TEST_P(LinuxBinary, IsHardenedAsDebianBuildsIt)
{
    SKIP_WITHOUT("hardening-check");
    std::string why;
    const std::string expected = hardeningOf(GetParam(), why);
    const Outcome check = run({"hardening-check", program()});
    // Fortified where the C library checks its every call that can be
    // checked, and where some CPUs' compilers copy a structure by a call of
    // memcpy beside them, which there is nothing to check in.
    const std::string fortifiedBesideCopies =
        " Fortify Source functions: yes (some protected functions found)\n";
    std::string said = check.out;
    if (const std::size_t at = said.find(fortifiedBesideCopies); at != std::string::npos)
        said.replace(at, fortifiedBesideCopies.size(), " Fortify Source functions: yes\n");
    EXPECT_EQ(said, program() + ":\n" + expected) << why;
    // It fails a program for any line that is not yes.
    EXPECT_EQ(check.status, expected.find(": no") == std::string::npos ? 0 : 1);
}

TEST_P(LinuxBinary, NeedsTheCLibraryAlone)
{
    // As its package says: the C library and its loader, which some CPUs'
    // programs name too, and no other library, not even the compiler's own
    // (libgcc_s), which some CPUs' 64-bit division would otherwise come from.
    const Outcome dynamic = run({"readelf", "-d", "-l", "-W", program()});
    ASSERT_EQ(dynamic.status, 0) << dynamic.err;
    std::smatch parts;
    ASSERT_TRUE(std::regex_search(dynamic.out, parts,
                                  std::regex("Requesting program interpreter: .*/([^/\\]]+)\\]")))
        << dynamic.out;
    const std::string loader = parts[1];
    int cLibraries = 0;
    const std::regex neededLine(".*\\(NEEDED\\).*\\[(.*)\\]");
    for (const std::string& line : linesOf(dynamic.out))
        if (std::regex_match(line, parts, neededLine) && parts[1] != loader) {
            EXPECT_TRUE(std::regex_match(parts[1].str(), std::regex("libc\\.so\\.[0-9.]+")))
                << "needs more than the C library: " << parts[1];
            ++cLibraries;
        }
    EXPECT_EQ(cLibraries, 1) << dynamic.out;
}

TEST_P(LinuxBinary, HasTheStackThatItsCompilerGivesEveryProgram)
{
    // Not executable, but where the CPU's ABI gives every program an
    // executable stack, as hppa's does: quendal asks nothing of it.
    const std::string given = stackOfAProgramLinkedBy(GetParam().compiler);
    ASSERT_NE(given, "") << GetParam().compiler << " links no program";
    EXPECT_EQ(stackOf(program()), given);
}

TEST_P(LinuxBinary, CarriesNoSymbolsOrToolchainComment)
{
    const Outcome sections = run({"readelf", "-S", "-W", program()});
    ASSERT_EQ(sections.status, 0) << sections.err;
    for (const std::string section : {".comment", ".symtab", ".debug_info"})
        EXPECT_EQ(sections.out.find(" " + section + " "), std::string::npos) << section;
}

INSTANTIATE_TEST_SUITE_P(On, LinuxBinary, testing::ValuesIn(linuxBuilds), nameOfLinuxBuild);

// A static build: the program itself, the last of its words.
class StaticBinary : public testing::TestWithParam<StaticBuild> {
protected:
    const std::string& program() const { return GetParam().command.back(); }
};

TEST_P(StaticBinary, NeedsNoLoaderAndNoLibrary)
{
    // A static-pie program keeps a dynamic section, for relocating itself,
    // but names no library in it.
    const Outcome headers = run({"readelf", "--program-headers", "--dynamic", "-W", program()});
    ASSERT_EQ(headers.status, 0) << headers.err;
    EXPECT_EQ(headers.out.find("INTERP"), std::string::npos) << headers.out;
    EXPECT_EQ(headers.out.find("(NEEDED)"), std::string::npos) << headers.out;
}

TEST_P(StaticBinary, IsStaticPieUnlessItsToolchainFileSaysOtherwise)
{
    // A static-pie program relocates itself at start: it is a shared object
    // with relocations, each relative to where it was loaded, and no symbol
    // to look up. A static one that is not PIE has nothing to relocate.
    const Outcome header = run({"readelf", "--file-header", "--dynamic", "-W", program()});
    ASSERT_EQ(header.status, 0) << header.err;
    const Outcome relocations = run({"readelf", "--relocs", "-W", program()});
    ASSERT_EQ(relocations.status, 0) << relocations.err;
    int relative = 0;
    for (const std::string& line : linesOf(relocations.out)) {
        std::istringstream words(line);
        std::string offset, info, type;
        words >> offset >> info >> type;
        if (type.starts_with("R_")) {
            EXPECT_TRUE(type.ends_with("_RELATIVE")) << line;
            ++relative;
        }
    }
    if (GetParam().pie) {
        EXPECT_TRUE(std::regex_search(header.out, std::regex("Type: +DYN "))) << header.out;
        EXPECT_TRUE(std::regex_search(header.out, std::regex(R"(\(FLAGS_1\) +Flags:.* PIE)")))
            << header.out;
        EXPECT_GT(relative, 0) << relocations.out;
    } else {
        EXPECT_TRUE(std::regex_search(header.out, std::regex("Type: +EXEC "))) << header.out;
        EXPECT_EQ(relative, 0) << relocations.out;
    }
}

TEST_P(StaticBinary, MakesItsRelocationsReadOnlyAndBindsThemAtStart)
{
    // What it relocates, it then makes read-only, all of it at start: a
    // static-pie program's dynamic section says so, as a glibc build's does.
    const Outcome headers = run({"readelf", "--program-headers", "--dynamic", "-W", program()});
    ASSERT_EQ(headers.status, 0) << headers.err;
    EXPECT_NE(headers.out.find("GNU_RELRO"), std::string::npos) << headers.out;
    if (GetParam().pie) {
        EXPECT_TRUE(std::regex_search(headers.out, std::regex(R"(\(FLAGS\) +BIND_NOW)")))
            << headers.out;
        EXPECT_NE(headers.out.find("Flags: NOW"), std::string::npos) << headers.out;
    }
}

TEST_P(StaticBinary, CarriesNoSymbols)
{
    const Outcome sections = run({"readelf", "-S", "-W", program()});
    ASSERT_EQ(sections.status, 0) << sections.err;
    for (const std::string section : {".symtab", ".debug_info"})
        EXPECT_EQ(sections.out.find(" " + section + " "), std::string::npos) << section;
}

INSTANTIATE_TEST_SUITE_P(Static, StaticBinary, testing::ValuesIn(staticBuilds), nameOfStaticBuild);

TEST(StaticBuilds, HoldThisCpusWhereverItsMuslIsInstalled)
{
    // Where Debian's musl for this CPU is, the build makes the static
    // quendal: a configure that leaves it out must not pass for a machine
    // without musl, whose static tests are not there.
    SKIP_WITHOUT("dpkg-architecture");
    const Outcome multiarch = run({"dpkg-architecture", "-qDEB_HOST_MULTIARCH"});
    ASSERT_EQ(multiarch.status, 0) << multiarch.err;
    const std::string triplet =
        std::regex_replace(multiarch.out, std::regex("-linux-gnu\n$"), "-linux-musl");
    if (!std::filesystem::exists("/usr/lib/" + triplet + "/libc.a"))
        GTEST_SKIP() << "no musl for this CPU in /usr/lib/" << triplet
                     << ": apt-get install " LINUX_STATIC_PACKAGES;
    const std::string own = BINARY_DIR "/static/quendal";
    EXPECT_TRUE(std::any_of(staticBuilds.begin(), staticBuilds.end(),
                            [&](const StaticBuild& build) { return build.command.back() == own; }))
        << "the static builds leave out " << own;
    EXPECT_TRUE(std::filesystem::exists(own));
}

} // namespace
