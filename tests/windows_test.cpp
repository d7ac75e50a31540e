// SPDX-License-Identifier: MIT
// quendal.exe under Wine and faketime: the bytes of the Linux build for the
// same date and the weekday as exit status; and what its headers say. The
// documents' batch files are run in documents_test.cpp, the zip's programs
// in package_test.cpp.

#include "process.h"
#include "report_text.h"
#include "sweep_report.h"
#include "wine.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string quendalExe = QUENDAL_EXE_PATH;
const std::string objdump = MINGW_OBJDUMP;

// What objdump says of quendal.exe's headers; "" where either is missing.
std::string headersOfQuendalExe()
{
    if (quendalExe.empty() || objdump.empty())
        return "";
    const Outcome dump = run({objdump, "-p", quendalExe});
    EXPECT_EQ(dump.status, 0) << dump.err;
    return dump.out;
}

TEST_F(Wine, WritesWhatLinuxWritesAndEndsWithTheWeekday)
{
    for (const std::string day : {"2024-12-21", "2025-01-05", "2000-01-01", "2000-02-29",
                                  "2099-12-31", "2023-05-01", "2023-05-03"}) {
        const std::string fakeTime = "@" + day + " 12:00:00";
        const Outcome onLinux = runQuendal(fakeTime);
        const Outcome onWindows = runAt(fakeTime, {"wine", "quendal.exe"});
        EXPECT_EQ(onWindows.out, onLinux.out) << day;
        EXPECT_EQ(onWindows.status, onLinux.status) << day;
    }
}

TEST_F(Wine, TellsTheLocalDate)
{
    // Noon UTC on Saturday 21 December 2024 is 01:00 on Sunday at UTC+13.
    const long long noonOn21December2024 = 1734782400;
    const Outcome east =
        runAt(offsetTo(noonOn21December2024), {"env", "TZ=UTC-13", "wine", "quendal.exe"});
    EXPECT_EQ(east.out, reportOf("Sun  12/22/2024", 0));
    EXPECT_EQ(east.status, 0);
}

TEST_F(Wine, ItsCalculationGivesThisMachinesResultOnEveryInput)
{
    // Built as quendal.exe is.
    fs::copy_file(SWEEP_EXE_PATH, folder / "sweep.exe", fs::copy_options::overwrite_existing);
    const Outcome sweep = runAt("@2024-12-21 12:00:00", {"wine", "sweep.exe"});
    EXPECT_EQ(sweep.out, sweepReport()) << "quendal.exe's calculation";
    EXPECT_EQ(sweep.status, 0);
}

TEST(QuendalExe, NeedsNoLibraryBeyondWindows)
{
    const std::string headers = headersOfQuendalExe();
    if (headers.empty())
        GTEST_SKIP() << "quendal.exe was not built: apt-get install " WINDOWS_PACKAGES;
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

TEST(QuendalExe, KeepsWindowsOwnHardening)
{
    const std::string headers = headersOfQuendalExe();
    if (headers.empty())
        GTEST_SKIP() << "quendal.exe was not built: apt-get install " WINDOWS_PACKAGES;
    const std::size_t flags = headers.find("DllCharacteristics");
    ASSERT_NE(flags, std::string::npos) << headers;
    const std::string listed = headers.substr(flags, headers.find("SizeOfStack", flags) - flags);
    for (const std::string flag : {"DYNAMIC_BASE", "NX_COMPAT", "HIGH_ENTROPY_VA"})
        EXPECT_NE(listed.find(flag), std::string::npos) << flag << " in:\n" << listed;
}

} // namespace
