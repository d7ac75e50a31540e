// SPDX-License-Identifier: MIT
#include "wine.h"

#include "build_facts.h"
#include "documents.h"
#include "faketime.h"
#include "files.h"
#include "tools.h"

#include <fstream>
#include <iostream>
#include <regex>

namespace fs = std::filesystem;

std::string whyNoQuendalExe()
{
    if (const std::string why = notBuilt("quendal.exe", QUENDAL_EXE_PATH, WINDOWS_PACKAGES);
        !why.empty())
        return why;
    // Debian's wine starts every program through Wine's 32-bit loader once
    // wine32 is there, and under faketime that loader waits for ever on the
    // 64-bit faketime's semaphore.
    if (fs::exists("/usr/lib/wine/wine"))
        return "wine32 is installed, whose 32-bit processes faketime cannot run: "
               "apt-get remove wine32";
    return missingTool({"wine", "faketime"});
}

std::string whyNoQuendalExe32()
{
    if (const std::string why =
            notBuilt("quendal.exe for i686", QUENDAL_EXE32_PATH, WINDOWS32_PACKAGES);
        !why.empty())
        return why;
    // Wine runs it in its 64-bit process, through WoW64, where faketime
    // reaches it, with these.
    if (!fs::exists(fs::path(WINE_I386_DLLS) / "i386-windows" / "kernel32.dll"))
        return "Wine's i386 DLLs are not in " WINE_I386_DLLS ": bash scripts/test-all fetches them";
    return "";
}

void Wine::SetUpTestSuite()
{
    serverStarted = false;
    scratch = std::make_unique<ScratchFolder>();
    folder = scratch->path();
    fs::create_directories(folder / "prefix");
    fs::create_directories(folder / "tmp");
    if (!whyNoQuendalExe().empty())
        return;
    fs::copy_file(QUENDAL_EXE_PATH, folder / "quendal.exe");

    // Make the prefix at the real time, and keep Wine from making it anew
    // whenever a faked clock makes it look out of date.
    const std::string quietly = " </dev/null >/dev/null 2>&1";
    const Outcome made =
        run(wine({"timeout", "-s", "KILL", "300", "sh", "-c", "wine cmd /c exit" + quietly}));
    std::ofstream(folder / "prefix" / ".update-timestamp") << "disable\n";
    // Then keep one wineserver, and the Windows services it starts, for all
    // the runs, away from the pipes that each run's output is read through:
    // a server or a service that a run started would hold them open after
    // the run. The server that made the prefix must end first: where it has
    // not within the time, or a loaded machine makes the new one miss its
    // time, the start is tried once more, from no server at all.
    for (int attempt = 1; attempt <= 2 && !serverStarted; ++attempt) {
        if (attempt > 1) {
            std::cerr << "The shared wineserver did not start: " << whyServerFailed
                      << "; starting it once more\n";
            run(wine({"wineserver", "-k"}));
        }
        const Outcome ended = run(wine({"timeout", "-s", "KILL", "60", "wineserver", "-w"}));
        const Outcome started = run(wine({"sh", "-c", "wineserver -p" + quietly}));
        // What Wine said goes to a file: a service that the program
        // started would hold a pipe open.
        const Outcome answered =
            run(wine({"timeout", "-s", "KILL", "120", "sh", "-c",
                      "wine cmd /c exit </dev/null >/dev/null 2>\"$0/answer.txt\"", folder}));
        serverStarted = started.status == 0 && answered.status == 0;
        whyServerFailed = "the prefix was made with " + std::to_string(made.status) +
                          ", the last server ended with " + std::to_string(ended.status) +
                          ", the new one started with " + std::to_string(started.status) +
                          ", and a program under it with " + std::to_string(answered.status) +
                          ", saying: " + readFile(folder / "answer.txt");
    }
}

void Wine::TearDownTestSuite()
{
    run(wine({"wineserver", "-k"}));
    run(wine({"timeout", "-s", "KILL", "60", "wineserver", "-w"}));
    scratch.reset();
}

void Wine::SetUp()
{
    if (const std::string why = whyNoQuendalExe(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(serverStarted) << "the shared wineserver did not start: " << whyServerFailed;
}

Outcome Wine::runAt(const std::string& fakeTime, const std::vector<std::string>& command,
                    const fs::path& in)
{
    // Now and then, on a loaded machine, Wine starts a program that writes
    // nothing at all and ends at once, or its cmd says that it could not
    // start one at all (ShellExecuteEx's "Internal error"): every run here
    // writes something of the program's, so such a run is run again, three
    // times in all, saying so. A Wine that cannot run the program fails so
    // every time, and still fails.
    Outcome outcome;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        outcome = run(wine(underFakeTime(fakeTime, command, "", wineSeconds), in));
        const bool wroteNothing = outcome.out.empty() && outcome.err.empty();
        const bool startedNothing =
            outcome.out.find("ShellExecuteEx failed: Internal error.") != std::string::npos;
        if (!wroteNothing && !startedNothing)
            break;
        std::cerr << "Wine " << (wroteNothing ? "wrote nothing" : "started no program")
                  << " and ended with " << outcome.status
                  << (attempt < 3 ? "; running it again\n" : "\n");
    }
    EXPECT_NE(outcome.status, killedByItsTimeLimit)
        << "Wine did not finish within " << wineSeconds << " s";
    return outcome;
}

std::vector<std::string> Wine::wine(const std::vector<std::string>& command, const fs::path& in)
{
    std::vector<std::string> full = {"env", "WINEPREFIX=" + (folder / "prefix").string(),
                                     "TMPDIR=" + (folder / "tmp").string(), "WINEDEBUG=-all",
                                     "WINEDLLPATH=" WINE_I386_DLLS,
                                     // No .NET, browser, menus or sound.
                                     "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe,"
                                     "winealsa.drv,winepulse.drv,wineoss.drv=",
                                     "sh", "-c", "cd \"$0\" && exec \"$@\"", in.string()};
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

void Wine::expectBranchesOf(const std::string& documented, const fs::path& in)
{
    ASSERT_NE(documented, "");
    std::ofstream(in / "week.bat", std::ios::binary) << documented;
    for (const auto& [day, echoed] : batchBranches) {
        const Outcome outcome =
            runAt("@" + std::string(day) + " 12:00:00", {"wine", "cmd", "/c", "week.bat"}, in);
        EXPECT_EQ(outcome.out, echoed)
            << day << ", status " << outcome.status << ": " << outcome.err;
    }
}

std::string windowsVersionAskedFor(const std::string& headers)
{
    std::smatch major, minor;
    if (!std::regex_search(headers, major, std::regex("MajorSubsystemVersion\\s+([0-9]+)")) ||
        !std::regex_search(headers, minor, std::regex("MinorSubsystemVersion\\s+([0-9]+)")))
        return "";
    return major[1].str() + "." + minor[1].str();
}
