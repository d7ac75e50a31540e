// SPDX-License-Identifier: MIT
// quendal.exe under Wine and faketime: the bytes of the Linux build for the
// same date and the weekday as exit status, and a batch file run by cmd that
// branches on IF ERRORLEVEL, the use that the exit status exists for.

#include "documents.h"
#include "packages.h"
#include "process.h"
#include "sweep_report.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace {

namespace fs = std::filesystem;

const std::string quendalExe = QUENDAL_EXE_PATH;
const std::string objdump = MINGW_OBJDUMP;

// A throw-away Wine prefix for the tests of one process.
class Wine : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = fs::temp_directory_path() / ("quendal-wine-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "prefix");
        if (quendalExe.empty() || !onPath("wine"))
            return;
        fs::copy_file(quendalExe, folder / "quendal.exe");

        // Make the prefix at the real time, and keep Wine from making it anew
        // whenever a faked clock makes it look out of date. Then keep one
        // wineserver, and the Windows services it starts, for all the runs,
        // away from the pipes that each run's output is read through: a
        // server or a service that a run started would hold them open after
        // the run. The server that made the prefix must end first.
        const std::string quietly = " </dev/null >/dev/null 2>&1";
        run(wine({"timeout", "300", "sh", "-c", "wine cmd /c exit" + quietly}));
        std::ofstream(folder / "prefix" / ".update-timestamp") << "disable\n";
        run(wine({"timeout", "60", "wineserver", "-w"}));
        serverStarted =
            run(wine({"sh", "-c", "wineserver -p" + quietly})).status == 0 &&
            run(wine({"timeout", "120", "sh", "-c", "wine cmd /c exit" + quietly})).status == 0;
    }
    static void TearDownTestSuite()
    {
        run(wine({"wineserver", "-k"}));
        fs::remove_all(folder);
    }
    void SetUp() override
    {
        if (quendalExe.empty())
            GTEST_SKIP() << "quendal.exe was not built: apt-get install g++-mingw-w64-x86-64";
        if (!onPath("wine"))
            GTEST_SKIP() << "Wine is missing: apt-get install wine wine64";
        if (!onPath("faketime"))
            GTEST_SKIP() << "faketime is missing: apt-get install faketime";
        ASSERT_TRUE(serverStarted) << "the shared wineserver did not start";
    }

    // A Windows command in a folder, the suite's unless named, under
    // faketime, bounded in time.
    static Outcome runAt(const std::string& fakeTime, const std::vector<std::string>& command,
                         const fs::path& in = folder)
    {
        std::vector<std::string> bounded = {"timeout", "120"};
        for (const std::string& word : wine(underFakeTime(fakeTime, command), in))
            bounded.push_back(word);
        Outcome outcome = run(bounded);
        EXPECT_NE(outcome.status, 124) << "Wine did not finish within 120 s";
        return outcome;
    }

    static std::vector<std::string> wine(const std::vector<std::string>& command,
                                         const fs::path& in = folder)
    {
        std::vector<std::string> full = {"env",
                                         "WINEPREFIX=" + (folder / "prefix").string(),
                                         "WINEDEBUG=-all",
                                         "WINEDLLOVERRIDES=mscoree,mshtml=",
                                         "sh",
                                         "-c",
                                         "cd \"$0\" && exec \"$@\"",
                                         in.string()};
        full.insert(full.end(), command.begin(), command.end());
        return full;
    }

    // Runs a documented batch file as week.bat in a folder that holds
    // quendal.exe, on the days of batchBranches, expecting each day's branch.
    static void expectBranchesOf(const std::string& documented, const fs::path& in)
    {
        ASSERT_NE(documented, "");
        std::ofstream(in / "week.bat", std::ios::binary) << documented;
        for (const auto& [day, echoed] : batchBranches)
            EXPECT_EQ(
                runAt("@" + std::string(day) + " 12:00:00", {"wine", "cmd", "/c", "week.bat"}, in)
                    .out,
                echoed)
                << day;
    }

    static inline fs::path folder;
    static inline bool serverStarted = false;
};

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
    const long long seconds = noonOn21December2024 - static_cast<long long>(std::time(nullptr));
    const std::string when = (seconds < 0 ? "" : "+") + std::to_string(seconds) + "s";
    const Outcome east = runAt(when, {"env", "TZ=UTC-13", "wine", "quendal.exe"});
    EXPECT_EQ(east.out, "Quendal - today's day of the week\r\nToday is Sun  12/22/2024\r\n"
                        " Day number  0\r\n");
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

class DocumentedBatchUnderWine : public Wine, public testing::WithParamInterface<const char*> {};

TEST_P(DocumentedBatchUnderWine, TakesTheBranchOfTheDay)
{
    expectBranchesOf(documentedBatch(GetParam()), folder);
}

TEST_F(Wine, ZipsReadmeBatchTakesTheBranchOfTheDayInTheWindowsFolder)
{
    // QUENDAL must find QUENDAL.EXE there, not the .COM that 64-bit Windows
    // cannot run.
    const fs::path zip = makePackage("ZIP", folder / "packages", "-dos-windows.zip");
    ASSERT_TRUE(unpackZip(zip, folder / "zip"));
    expectBranchesOf(documentedBatch((folder / "zip" / "README.TXT").string()),
                     folder / "zip" / "WINDOWS");
}

INSTANTIATE_TEST_SUITE_P(In, DocumentedBatchUnderWine, testing::ValuesIn(documentsWithABatchFile),
                         nameOfDocument);

TEST(QuendalExe, NeedsNoLibraryBeyondWindows)
{
    if (quendalExe.empty() || objdump.empty())
        GTEST_SKIP() << "quendal.exe was not built: apt-get install g++-mingw-w64-x86-64";
    const Outcome dump = run({objdump, "-p", quendalExe});
    ASSERT_EQ(dump.status, 0) << dump.err;
    int libraries = 0;
    for (std::size_t at = dump.out.find("DLL Name: "); at != std::string::npos;
         at = dump.out.find("DLL Name: ", at + 1)) {
        const std::size_t start = at + 10;
        const std::string name = dump.out.substr(start, dump.out.find('\n', start) - start);
        EXPECT_TRUE(name == "KERNEL32.dll" || name == "msvcrt.dll") << "needs " << name;
        ++libraries;
    }
    EXPECT_GT(libraries, 0) << dump.out;
}

TEST(QuendalExe, KeepsWindowsOwnHardening)
{
    if (quendalExe.empty() || objdump.empty())
        GTEST_SKIP() << "quendal.exe was not built: apt-get install g++-mingw-w64-x86-64";
    const Outcome dump = run({objdump, "-p", quendalExe});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::size_t flags = dump.out.find("DllCharacteristics");
    ASSERT_NE(flags, std::string::npos) << dump.out;
    const std::string listed = dump.out.substr(flags, dump.out.find("SizeOfStack", flags) - flags);
    for (const std::string flag : {"DYNAMIC_BASE", "NX_COMPAT", "HIGH_ENTROPY_VA"})
        EXPECT_NE(listed.find(flag), std::string::npos) << flag << " in:\n" << listed;
}

TEST(QuendalExe, AsksForTheWindowsThatItsDocumentsName)
{
    if (quendalExe.empty() || objdump.empty())
        GTEST_SKIP() << "quendal.exe was not built: apt-get install g++-mingw-w64-x86-64";
    const Outcome dump = run({objdump, "-p", quendalExe});
    std::smatch major, minor;
    ASSERT_TRUE(
        std::regex_search(dump.out, major, std::regex("MajorSubsystemVersion\\s+([0-9]+)")));
    ASSERT_TRUE(
        std::regex_search(dump.out, minor, std::regex("MinorSubsystemVersion\\s+([0-9]+)")));
    const std::string windows = "Windows " + major[1].str() + "." + minor[1].str();
    for (const std::string document : {SOURCE_DIR "/README.md", README_TXT_PATH})
        EXPECT_NE(readFile(document).find(windows), std::string::npos)
            << windows << " in " << document;
}

} // namespace
