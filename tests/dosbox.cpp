// SPDX-License-Identifier: MIT
#include "dosbox.h"

#include "build_facts.h"
#include "documents.h"
#include "faketime.h"
#include "files.h"
#include "process.h"
#include "tools.h"

#include <fstream>

namespace fs = std::filesystem;

// LEVEL.BAT FILE writes the exit status as a number into FILE. IF ERRORLEVEL
// n holds for n and above, so each of the 256 values is told by its own pair
// of tests. The writing is in a line of its own: DOSBox opens a line's
// redirection even where its IF does not hold.
std::string levelBat()
{
    std::string text = "@ECHO OFF\r\n";
    for (int level = 0; level < 255; ++level)
        text += "IF ERRORLEVEL " + std::to_string(level) + " IF NOT ERRORLEVEL " +
                std::to_string(level + 1) + " GOTO L" + std::to_string(level) + "\r\n";
    text += "IF ERRORLEVEL 255 GOTO L255\r\nGOTO END\r\n";
    for (int level = 0; level <= 255; ++level)
        text += ":L" + std::to_string(level) + "\r\nECHO " + std::to_string(level) +
                "> %1\r\nGOTO END\r\n";
    return text + ":END\r\n";
}

std::string batch(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string levelToFile(const std::string& file)
{
    return "CALL LEVEL.BAT " + file + "\r\n";
}

std::string whyNoQuendalCom()
{
    if (const std::string why = notBuilt("quendal.com", QUENDAL_COM_PATH, DOS_PACKAGES);
        !why.empty())
        return why;
    return missingTool({"dosbox", "faketime"});
}

void DosBox::SetUp()
{
    if (const std::string why = whyNoQuendalCom(); !why.empty())
        GTEST_SKIP() << why;
    mounted = folder / "c";
    fs::create_directories(drive());
    fs::copy_file(QUENDAL_COM_PATH, drive() / "QUENDAL.COM");
    writeFile(drive() / "LEVEL.BAT", levelBat());
}

std::string DosBox::onDrive(const std::string& name) const
{
    return readFile(drive() / name);
}

std::string DosBox::levelIn(const std::string& name) const
{
    const std::string text = onDrive(name);
    return text.substr(0, text.find_first_of(" \r\n"));
}

void DosBox::runBatch(const std::string& fakeTime, const std::string& runBat)
{
    writeFile(drive() / "RUN.BAT", runBat);
    // The batch file is started with CALL: started bare from autoexec it
    // would not return, and DOSBox would never reach exit.
    writeFile(folder / "dosbox.conf", "[sdl]\noutput=surface\n"
                                      "[cpu]\ncore=normal\ncycles=max\n"
                                      "[mixer]\nnosound=true\n"
                                      "[speaker]\npcspeaker=false\n"
                                      "[autoexec]\nmount c \"" +
                                          drive().string() + "\"\nc:\ncall run.bat\nexit\n");
    const Outcome dosbox =
        run(underFakeTime(fakeTime,
                          {"env", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "dosbox",
                           "-conf", (folder / "dosbox.conf").string()},
                          "", dosboxSeconds));
    EXPECT_NE(dosbox.status, killedByItsTimeLimit)
        << "DOSBox did not exit within " << dosboxSeconds << " s";
    EXPECT_EQ(dosbox.status, 0) << dosbox.err;
}

void DosBox::expectBranchesOf(const std::string& documented)
{
    // DOSBox does not redirect what a batch file echoes, so each ECHO of it
    // writes its line into BRANCH.TXT itself.
    ASSERT_NE(documented, "");
    std::string weekBat;
    for (std::size_t start = 0, end; (end = documented.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        const std::string line = documented.substr(start, end - start);
        weekBat += line + (line.starts_with("ECHO ") ? ">> BRANCH.TXT\r\n" : "\r\n");
    }
    writeFile(drive() / "WEEK.BAT", weekBat);
    for (const auto& [day, echoed] : batchBranches) {
        fs::remove(drive() / "BRANCH.TXT");
        runBatch("@" + std::string(day) + " 12:00:00", batch({"@ECHO OFF", "CALL WEEK.BAT"}));
        EXPECT_EQ(onDrive("BRANCH.TXT"), echoed) << day;
    }
}
