// quendal.com run in DOSBox under faketime, as a batch file would run it:
// output redirected to a file and the exit status read through
// IF ERRORLEVEL. Its bytes must be those of the Linux build for the same
// date, and its ERRORLEVEL the weekday number.

#include "process.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string quendalCom = QUENDAL_COM_PATH;
constexpr int dosboxSeconds = 60;

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A batch file's lines, each ended as DOS ends them.
std::string batch(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// IF ERRORLEVEL n holds for n and above, so the chain runs from the top.
std::string levelToFile(const std::string& file)
{
    std::string text;
    for (int level : {9, 6, 5, 4, 3, 2, 1, 0})
        text +=
            "IF ERRORLEVEL " + std::to_string(level) + " GOTO L" + std::to_string(level) + "\r\n";
    for (int level : {9, 6, 5, 4, 3, 2, 1, 0})
        text += ":L" + std::to_string(level) + "\r\nECHO " + std::to_string(level) + "> " + file +
                "\r\nGOTO END\r\n";
    return text + ":END\r\n";
}

struct DosRun {
    std::string out;   // OUT.TXT
    std::string level; // the ERRORLEVEL, as a batch file saw it
};

class DosBox : public testing::Test {
protected:
    void SetUp() override
    {
        if (quendalCom.empty())
            GTEST_SKIP() << "quendal.com was not built: apt-get install g++-multilib";
        if (!onPath("dosbox"))
            GTEST_SKIP() << "DOSBox is missing: apt-get install dosbox";
        if (!onPath("faketime"))
            GTEST_SKIP() << "faketime is missing: apt-get install faketime";
        folder = fs::temp_directory_path() /
                 ("quendal-dos-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(folder);
        fs::create_directories(folder / "c");
    }
    void TearDown() override
    {
        if (!folder.empty())
            fs::remove_all(folder);
    }

    // Runs RUN.BAT on drive C: in a headless DOSBox, whose clock faketime sets.
    DosRun runBatch(const std::string& fakeTime, const std::string& runBat)
    {
        const fs::path drive = folder / "c";
        fs::copy_file(quendalCom, drive / "QUENDAL.COM");
        writeFile(drive / "RUN.BAT", runBat);
        // The batch file is started with CALL: started bare from autoexec
        // it would not return, and DOSBox would never reach exit.
        writeFile(folder / "dosbox.conf", "[sdl]\noutput=surface\n"
                                          "[cpu]\ncore=normal\ncycles=max\n"
                                          "[mixer]\nnosound=true\n"
                                          "[speaker]\npcspeaker=false\n"
                                          "[autoexec]\nmount c \"" +
                                              drive.string() + "\"\nc:\ncall run.bat\nexit\n");
        std::vector<std::string> command = {"timeout", std::to_string(dosboxSeconds), "env",
                                            "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        for (const std::string& word :
             underFakeTime(fakeTime, {"dosbox", "-conf", (folder / "dosbox.conf").string()}))
            command.push_back(word);
        const Outcome dosbox = run(command);
        EXPECT_NE(dosbox.status, 124) << "DOSBox did not exit within " << dosboxSeconds << " s";
        EXPECT_EQ(dosbox.status, 0) << dosbox.err;

        std::string level = readFile(drive / "LEVEL.TXT");
        level = level.substr(0, level.find_first_of(" \r\n"));
        return {readFile(drive / "OUT.TXT"), level};
    }

    fs::path folder;
    static inline int counter = 0;
};

class QuendalCom : public DosBox, public testing::WithParamInterface<std::string> {};

TEST_F(DosBox, EndsWithTheWeekdayWhenOutputGoesToNul)
{
    const std::string fakeTime = "@2024-12-21 12:00:00";
    const DosRun dos =
        runBatch(fakeTime, batch({"@ECHO OFF", "QUENDAL.COM > NUL"}) + levelToFile("LEVEL.TXT"));
    EXPECT_EQ(dos.level, std::to_string(runQuendal(fakeTime).status));
}

TEST_P(QuendalCom, WritesWhatLinuxWritesAndEndsWithTheWeekday)
{
    const std::string fakeTime = "@" + GetParam() + " 12:00:00";
    const Outcome onLinux = runQuendal(fakeTime);
    ASSERT_EQ(onLinux.out.substr(0, 7), "Quendal");

    const DosRun dos = runBatch(fakeTime, batch({"@ECHO OFF", "QUENDAL.COM > OUT.TXT"}) +
                                              levelToFile("LEVEL.TXT"));
    EXPECT_EQ(dos.out, onLinux.out);
    EXPECT_EQ(dos.level, std::to_string(onLinux.status));
}

// The dates of DOS's own range, 1980 to 2099, that matter: its ends, leap
// days, the turn of the century, and and every weekday.
INSTANTIATE_TEST_SUITE_P(Dates, QuendalCom,
                         testing::Values("2024-12-21", "2025-01-05", "2000-01-01", "2000-02-29",
                                         "2099-12-31", "1980-01-01", "1999-12-31", "2024-02-29",
                                         "2026-12-22", "2038-01-18", "2051-03-01", "1988-06-16"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return "On" + name;
                         });

} // namespace
