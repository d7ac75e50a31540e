// SPDX-License-Identifier: MIT
#include "wine.h"

#include "build_facts.h"
#include "documents.h"
#include "faketime.h"
#include "files.h"
#include "text.h"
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
        return "Wine's i386 DLLs are not in " WINE_I386_DLLS
               ": bash scripts/test-assets fetches them";
    return "";
}

// The processes of a prefix, as "PID NAME", and whether each runs under a
// faked clock: what faketime starts carries its FAKETIME in its environment.
static std::vector<std::pair<std::string, bool>> processesOf(const fs::path& prefix)
{
    std::vector<std::pair<std::string, bool>> found;
    std::error_code unreadable;
    for (const auto& entry : fs::directory_iterator("/proc", unreadable)) {
        const std::string environment = readFile(entry.path() / "environ");
        if (!contains('\0' + environment, '\0' + ("WINEPREFIX=" + prefix.string()) + '\0'))
            continue;
        std::string name = readFile(entry.path() / "comm");
        name.erase(name.find_last_not_of('\n') + 1);
        found.emplace_back(entry.path().filename().string() + " " + name,
                           contains('\0' + environment, std::string("\0FAKETIME=", 10)));
    }
    return found;
}

void Wine::SetUpTestSuite()
{
    settled = false;
    scratch = std::make_unique<ScratchFolder>();
    folder = scratch->path();
    fs::create_directories(folder / "prefix");
    fs::create_directories(folder / "tmp");
    if (!whyNoQuendalExe().empty())
        return;
    fs::copy_file(QUENDAL_EXE_PATH, folder / "quendal.exe");

    // One wineserver for every run, there before the prefix is made, so that
    // no run ever meets another. The prefix is made at the real time, and
    // with it the Windows services and the desktop, which every later
    // program of the server finds running: a run under a faked clock starts
    // none of its own. They are made in a session of their own, which no
    // run's end ends and whose processes hold none of a run's pipes.
    const std::string quietly = " </dev/null >/dev/null 2>>\"$0/answer.txt\"";
    const auto atTheRealTime = [&](int limitSeconds) {
        return run(
            wine({"setsid", "--wait", "sh", "-c", "wine cmd /c exit" + quietly, folder.string()}),
            Output::captured, limitSeconds);
    };
    // Now and then, on a loaded machine's first runs, Wine cannot load its
    // own kernel32.dll as it makes a prefix, and runs nothing: that prefix
    // and its server go, and the prefix is made once more from nothing,
    // saying so.
    Outcome started;
    Outcome made;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        started = run(wine({"wineserver", "-p"}), Output::captured, 60);
        made = atTheRealTime(300);
        const std::string said = readFile(folder / "answer.txt");
        if (made.status == 0 || !contains(said, "could not load kernel32.dll") || attempt == 2)
            break;
        std::cerr << "Wine could not make its prefix (" << said << "); making it once more\n";
        run(wine({"wineserver", "-k"}), Output::captured, 60);
        run(wine({"wineserver", "-w"}), Output::captured, 60);
        fs::remove_all(folder / "prefix");
        fs::create_directories(folder / "prefix");
        fs::remove(folder / "answer.txt");
    }
    // Wine makes a prefix anew whenever a faked clock makes it look out of
    // date.
    std::ofstream(folder / "prefix" / ".update-timestamp") << "disable\n";
    // The next program waits for the services to have started, if they are
    // starting still.
    const Outcome answered = atTheRealTime(120);
    bool servicesRun = false;
    for (const auto& [process, faked] : processesOf(folder / "prefix"))
        servicesRun = servicesRun || process.ends_with(" services.exe");
    settled = started.status == 0 && made.status == 0 && answered.status == 0 && servicesRun;
    whyNotSettled = "the server started with " + std::to_string(started.status) +
                    ", the prefix was made with " + std::to_string(made.status) +
                    ", a program after it ran with " + std::to_string(answered.status) +
                    (servicesRun ? "" : ", and no services.exe runs") +
                    "; Wine said: " + readFile(folder / "answer.txt");
}

void Wine::TearDownTestSuite()
{
    run(wine({"wineserver", "-k"}), Output::captured, 60);
    run(wine({"wineserver", "-w"}), Output::captured, 60);
    scratch.reset();
}

void Wine::SetUp()
{
    if (const std::string why = whyNoQuendalExe(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(settled) << "the suite's Wine did not start: " << whyNotSettled;
}

Outcome Wine::runAt(const std::string& fakeTime, const std::vector<std::string>& command,
                    const fs::path& in)
{
    // On a loaded machine Wine's cmd now and then says that there is no
    // program by a name whose program is there, and so runs nothing of the
    // project's: such a run, where the folder holds the program, is Wine's
    // failure alone, and is run again, twice at most, saying so.
    Outcome outcome;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        outcome = run(wine(underFakeTime(fakeTime, command, "", wineSeconds), in));
        const bool programThere = fs::exists(in / "quendal.exe") || fs::exists(in / "QUENDAL.EXE");
        if (!programThere || !contains(outcome.err, "Can't recognize 'QUENDAL"))
            break;
        std::cerr << "Wine's cmd found no QUENDAL in " << in << ", which holds it"
                  << (attempt < 3 ? "; running it again\n" : "\n");
    }
    EXPECT_NE(outcome.status, killedByItsTimeLimit)
        << "Wine did not finish within " << wineSeconds << " s";
    for (const auto& [process, faked] : processesOf(folder / "prefix"))
        EXPECT_FALSE(faked) << "the run left Wine's " << process
                            << " running under its faked clock, started by the run itself";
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
