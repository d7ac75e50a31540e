// SPDX-License-Identifier: MIT
// Each quendal.exe under Wine and faketime, the x86-64 one and the i686 one:
// the bytes of the Linux build for the same date and the weekday as exit
// status; and what its headers say. A Wine that cannot run a program writes
// nothing and ends with 0, which fails here as any other wrong output. The
// documents' batch files are run in documents_test.cpp, the zip's programs
// in package_test.cpp.

#include "faketime.h"
#include "process.h"
#include "report_text.h"
#include "sweep_report.h"
#include "tools.h"
#include "wine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace {

namespace fs = std::filesystem;

// One quendal.exe: its CPU, where it is, its sweep, the objdump that reads
// it, what its header says, and the packages that build and run it.
struct WindowsProgram {
    const char* cpu;
    const char* program;
    const char* sweep;
    const char* objdump;
    const char* format;  // objdump's name for it
    const char* windows; // the subsystem version its header asks for
    const char* packages;
};

const WindowsProgram windowsPrograms[] = {
    {"x86_64", QUENDAL_EXE_PATH, SWEEP_EXE_PATH, MINGW_OBJDUMP, "pei-x86-64", "5.2",
     WINDOWS_PACKAGES},
    {"i686", QUENDAL_EXE32_PATH, SWEEP_EXE32_PATH, MINGW32_OBJDUMP, "pei-i386", "5.1",
     WINDOWS32_PACKAGES},
};

void PrintTo(const WindowsProgram& program, std::ostream* out)
{
    *out << program.cpu;
}

std::string nameOfWindowsProgram(const testing::TestParamInfo<WindowsProgram>& info)
{
    return info.param.cpu;
}

class QuendalExe : public Wine, public testing::WithParamInterface<WindowsProgram> {
protected:
    void SetUp() override
    {
        Wine::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SKIP_UNLESS_BUILT("quendal.exe for " + std::string(GetParam().cpu), GetParam().program,
                          GetParam().packages);
        if (GetParam().program == std::string(QUENDAL_EXE32_PATH))
            if (const std::string why = whyNoQuendalExe32(); !why.empty())
                GTEST_SKIP() << why;
        in = folder / GetParam().cpu;
        fs::create_directories(in);
        fs::copy_file(GetParam().program, in / "quendal.exe", fs::copy_options::overwrite_existing);
    }

    // The folder that holds this quendal.exe.
    fs::path in;
};

TEST_P(QuendalExe, WritesWhatLinuxWritesAndEndsWithTheWeekday)
{
    for (const std::string day : {"2024-12-21", "2025-01-05", "2000-01-01", "2000-02-29",
                                  "2099-12-31", "2023-05-01", "2023-05-03"}) {
        const std::string fakeTime = "@" + day + " 12:00:00";
        const Outcome onLinux = runQuendal(fakeTime);
        const Outcome onWindows = runAt(fakeTime, {"wine", "quendal.exe"}, in);
        // What a Wine that cannot run it gives: no output, and 0.
        ASSERT_NE(onWindows.out, "")
            << "Wine did not run quendal.exe, status " << onWindows.status << ": " << onWindows.err;
        EXPECT_EQ(onWindows.out, onLinux.out) << day;
        EXPECT_EQ(onWindows.status, onLinux.status) << day;
    }
}

TEST_P(QuendalExe, TellsTheLocalDate)
{
    // Noon UTC on Saturday 21 December 2024 is 01:00 on Sunday at UTC+13,
    // and 23:00 on Friday at UTC-13.
    const long long noonOn21December2024 = 1734782400;
    const Outcome east =
        runAt(offsetTo(noonOn21December2024), {"env", "TZ=UTC-13", "wine", "quendal.exe"}, in);
    EXPECT_EQ(east.out, reportOf("Sun  12/22/2024", 0));
    EXPECT_EQ(east.status, 0);
    const Outcome west = runAt(offsetTo(noonOn21December2024 - 24 * 3600),
                               {"env", "TZ=UTC+13", "wine", "quendal.exe"}, in);
    EXPECT_EQ(west.out, reportOf("Thu  12/19/2024", 4));
    EXPECT_EQ(west.status, 4);
}

TEST_P(QuendalExe, ItsCalculationGivesThisMachinesResultOnEveryInput)
{
    // Built as its quendal.exe is.
    fs::copy_file(GetParam().sweep, in / "sweep.exe", fs::copy_options::overwrite_existing);
    const Outcome sweep = runAt(referenceDay, {"wine", "sweep.exe"}, in);
    EXPECT_EQ(sweep.out, sweepReport()) << GetParam().cpu << "'s calculation";
    EXPECT_EQ(sweep.status, 0);
}

INSTANTIATE_TEST_SUITE_P(On, QuendalExe, testing::ValuesIn(windowsPrograms), nameOfWindowsProgram);

// What objdump says of a quendal.exe's headers; skips the test where it or
// objdump is missing.
class QuendalExeHeaders : public testing::TestWithParam<WindowsProgram> {
protected:
    void SetUp() override
    {
        if (std::string(GetParam().program).empty() || std::string(GetParam().objdump).empty())
            GTEST_SKIP() << "quendal.exe for " << GetParam().cpu
                         << " was not built: apt-get install " << GetParam().packages;
        const Outcome dump = run({GetParam().objdump, "-p", GetParam().program});
        ASSERT_EQ(dump.status, 0) << dump.err;
        headers = dump.out;
    }
    std::string headers;
};

TEST_P(QuendalExeHeaders, NeedsNoLibraryBeyondWindows)
{
    int libraries = 0;
    for (std::size_t at = headers.find("DLL Name: "); at != std::string::npos;
         at = headers.find("DLL Name: ", at + 1)) {
        const std::size_t start = at + 10;
        const std::string name = headers.substr(start, headers.find('\n', start) - start);
        EXPECT_TRUE(name == "KERNEL32.dll" || name == "msvcrt.dll") << "needs " << name;
        ++libraries;
    }
    EXPECT_GT(libraries, 0) << headers;
}

TEST_P(QuendalExeHeaders, KeepsWindowsOwnHardening)
{
    const std::size_t flags = headers.find("DllCharacteristics");
    ASSERT_NE(flags, std::string::npos) << headers;
    const std::string listed = headers.substr(flags, headers.find("SizeOfStack", flags) - flags);
    for (const std::string flag : {"DYNAMIC_BASE", "NX_COMPAT"})
        EXPECT_NE(listed.find(flag), std::string::npos) << flag << " in:\n" << listed;
    // A 64-bit address space only a 64-bit program has.
    if (std::string(GetParam().cpu) == "x86_64")
        EXPECT_NE(listed.find("HIGH_ENTROPY_VA"), std::string::npos) << listed;
}

TEST_P(QuendalExeHeaders, IsForItsCpuAndWindows)
{
    EXPECT_NE(headers.find("file format " + std::string(GetParam().format)), std::string::npos)
        << headers.substr(0, 200);
    EXPECT_EQ(windowsVersionAskedFor(headers), GetParam().windows) << headers.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Of, QuendalExeHeaders, testing::ValuesIn(windowsPrograms),
                         nameOfWindowsProgram);

} // namespace
