// SPDX-License-Identifier: MIT
// quendal.com run in DOSBox under faketime, as a batch file would run it:
// output redirected to a file and the exit status read through
// IF ERRORLEVEL. Its bytes must be those of the Linux build for the same
// date, and its ERRORLEVEL the weekday number.

#include "documents.h"
#include "packages.h"
#include "process.h"
#include "sweep_report.h"

#include <cstdint>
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

std::string levelToFile(const std::string& file)
{
    return "CALL LEVEL.BAT " + file + "\r\n";
}

// A .COM that does nothing but end with status.
std::string endingWith(std::uint8_t status)
{
    return {'\xB8', static_cast<char>(status), '\x4C', '\xCD', '\x21'}; // mov ax, 4Cxxh; int 21h
}

class DosBox : public testing::Test {
protected:
    void SetUp() override
    {
        if (quendalCom.empty())
            GTEST_SKIP() << "quendal.com was not built: apt-get install g++-i686-linux-gnu";
        if (!onPath("dosbox"))
            GTEST_SKIP() << "DOSBox is missing: apt-get install dosbox";
        if (!onPath("faketime"))
            GTEST_SKIP() << "faketime is missing: apt-get install faketime";
        folder = fs::temp_directory_path() /
                 ("quendal-dos-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(folder);
        mounted = folder / "c";
        fs::create_directories(drive());
        fs::copy_file(quendalCom, drive() / "QUENDAL.COM");
        writeFile(drive() / "LEVEL.BAT", levelBat());
    }
    void TearDown() override
    {
        if (!folder.empty())
            fs::remove_all(folder);
    }

    // The folder that DOSBox mounts as drive C:.
    const fs::path& drive() const { return mounted; }

    // A file of drive C:, as DOS left it; empty when there is none.
    std::string onDrive(const std::string& name) const { return readFile(drive() / name); }

    // The number in a file that levelToFile wrote.
    std::string levelIn(const std::string& name) const
    {
        const std::string text = onDrive(name);
        return text.substr(0, text.find_first_of(" \r\n"));
    }

    // Runs RUN.BAT on drive C: in a headless DOSBox, whose clock faketime sets.
    void runBatch(const std::string& fakeTime, const std::string& runBat)
    {
        writeFile(drive() / "RUN.BAT", runBat);
        // The batch file is started with CALL: started bare from autoexec
        // it would not return, and DOSBox would never reach exit.
        writeFile(folder / "dosbox.conf", "[sdl]\noutput=surface\n"
                                          "[cpu]\ncore=normal\ncycles=max\n"
                                          "[mixer]\nnosound=true\n"
                                          "[speaker]\npcspeaker=false\n"
                                          "[autoexec]\nmount c \"" +
                                              drive().string() + "\"\nc:\ncall run.bat\nexit\n");
        std::vector<std::string> command = {"timeout", std::to_string(dosboxSeconds), "env",
                                            "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        for (const std::string& word :
             underFakeTime(fakeTime, {"dosbox", "-conf", (folder / "dosbox.conf").string()}))
            command.push_back(word);
        const Outcome dosbox = run(command);
        EXPECT_NE(dosbox.status, 124) << "DOSBox did not exit within " << dosboxSeconds << " s";
        EXPECT_EQ(dosbox.status, 0) << dosbox.err;
    }

    // Runs a documented batch file in drive C: on the days of batchBranches,
    // expecting the branch of each day. DOSBox does not redirect what a
    // batch file echoes, so each ECHO of it writes its line into BRANCH.TXT
    // itself.
    void expectBranchesOf(const std::string& documented)
    {
        ASSERT_NE(documented, "");
        std::string weekBat;
        for (std::size_t start = 0, end;
             (end = documented.find("\r\n", start)) != std::string::npos; start = end + 2) {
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

    fs::path folder;
    fs::path mounted;
    static inline int counter = 0;
};

class QuendalCom : public DosBox, public testing::WithParamInterface<std::string> {};
class DocumentedBatchInDosBox : public DosBox, public testing::WithParamInterface<const char*> {};

TEST_F(DosBox, ReadsTheExitStatusExactly)
{
    // The reading that every test here relies on, against programs whose
    // status is known: one off by any amount must not pass for the weekday.
    const std::uint8_t statuses[] = {0, 1, 6, 8, 9, 255};
    std::string runBat = batch({"@ECHO OFF"});
    for (const std::uint8_t status : statuses) {
        const std::string name = "S" + std::to_string(status);
        writeFile(drive() / (name + ".COM"), endingWith(status));
        runBat += name + ".COM\r\n" + levelToFile(name + ".TXT");
    }
    runBatch("@2024-12-21 12:00:00", runBat);
    for (const std::uint8_t status : statuses)
        EXPECT_EQ(levelIn("S" + std::to_string(status) + ".TXT"), std::to_string(status));
}

TEST_F(DosBox, EndsWithTheWeekdayWhenOutputGoesToNul)
{
    const std::string fakeTime = "@2024-12-21 12:00:00";
    runBatch(fakeTime, batch({"@ECHO OFF", "QUENDAL.COM > NUL"}) + levelToFile("LEVEL.TXT"));
    EXPECT_EQ(levelIn("LEVEL.TXT"), std::to_string(runQuendal(fakeTime).status));
}

TEST_F(DosBox, TrustsOnlyTheLowHalvesThatDosPromises)
{
    const std::string fakeTime = "@2024-12-21 12:00:00";
    const Outcome onLinux = runQuendal(fakeTime);
    fs::copy_file(SCRAMBLER_COM_PATH, drive() / "SCRAMBLE.COM");

    runBatch(fakeTime, batch({"@ECHO OFF", "SCRAMBLE.COM", "QUENDAL.COM > OUT.TXT"}) +
                           levelToFile("LEVEL.TXT"));
    EXPECT_EQ(onDrive("OUT.TXT"), onLinux.out);
    EXPECT_EQ(levelIn("LEVEL.TXT"), std::to_string(onLinux.status));
}

TEST_F(DosBox, StartsWithTheUpperHalfOfEspSet)
{
    const std::string fakeTime = "@2024-12-21 12:00:00";
    const Outcome onLinux = runQuendal(fakeTime);
    fs::copy_file(LAUNCHER_COM_PATH, drive() / "LAUNCH.COM");

    runBatch(fakeTime, batch({"@ECHO OFF", "LAUNCH.COM > OUT.TXT"}) + levelToFile("LEVEL.TXT"));
    EXPECT_EQ(onDrive("OUT.TXT"), onLinux.out);
    EXPECT_EQ(levelIn("LEVEL.TXT"), std::to_string(onLinux.status));
}

TEST_F(DosBox, ItsCalculationGivesThisMachinesResultOnEveryInput)
{
    // Built with quendal.com's flags, linker script and platform file.
    fs::copy_file(SWEEP_COM_PATH, drive() / "SWEEP.COM");
    runBatch("@2024-12-21 12:00:00", batch({"@ECHO OFF", "SWEEP.COM > SWEEP.TXT"}));
    EXPECT_EQ(onDrive("SWEEP.TXT"), sweepReport()) << "quendal.com's calculation";
}

TEST_F(DosBox, ReportsTheFieldsOfADateThatTheClockCannotGive)
{
    // The date that INT 21h function 2Ah answers, whatever it is.
    struct Case {
        std::uint16_t year;
        std::uint8_t month, day;
        std::string dateLine;
        int number;
    };
    const Case cases[] = {
        {2024, 0, 1, "ERR  0/1/2024", 9},
        {2024, 13, 1, "ERR  13/1/2024", 9},
        {2024, 1, 0, "ERR  1/0/2024", 9},
        {2024, 1, 32, "ERR  1/32/2024", 9},
        {0, 1, 1, "Mon  1/1/0", 1},       // read as 1900-01-01
        {99, 12, 31, "Fri  12/31/99", 5}, // read as 1999-12-31
        {100, 1, 1, "Fri  1/1/100", 5},   // the year 100 itself
        {9999, 12, 31, "Fri  12/31/9999", 5},
        {10000, 1, 1, "ERR  0/0/0", 9}, // more than four digits
        {65535, 12, 31, "ERR  0/0/0", 9},
    };
    const std::string faker = readFile(DATE_FAKER_COM_PATH);
    ASSERT_GT(faker.size(), 7U);
    std::string runBat = batch({"@ECHO OFF"});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each date in a faker of its own, each loaded over the one before.
        std::string com = faker;
        com[3] = static_cast<char>(cases[i].year & 0xFF);
        com[4] = static_cast<char>(cases[i].year >> 8);
        com[5] = static_cast<char>(cases[i].month);
        com[6] = static_cast<char>(cases[i].day);
        const std::string n = std::to_string(i);
        writeFile(drive() / ("FAKE" + n + ".COM"), com);
        runBat += "FAKE" + n + ".COM\r\nQUENDAL.COM > OUT" + n + ".TXT\r\n" +
                  levelToFile("LEVEL" + n + ".TXT");
    }
    runBatch("@2024-12-21 12:00:00", runBat);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string n = std::to_string(i);
        EXPECT_EQ(onDrive("OUT" + n + ".TXT"), "Quendal - today's day of the week\r\nToday is " +
                                                   c.dateLine + "\r\n Day number  " +
                                                   std::to_string(c.number) + "\r\n")
            << c.year << '-' << int{c.month} << '-' << int{c.day};
        EXPECT_EQ(levelIn("LEVEL" + n + ".TXT"), std::to_string(c.number))
            << c.year << '-' << int{c.month} << '-' << int{c.day};
    }
}

TEST_P(QuendalCom, WritesWhatLinuxWritesAndEndsWithTheWeekday)
{
    const std::string fakeTime = "@" + GetParam() + " 12:00:00";
    const Outcome onLinux = runQuendal(fakeTime);
    ASSERT_EQ(onLinux.out.substr(0, 7), "Quendal");

    runBatch(fakeTime, batch({"@ECHO OFF", "QUENDAL.COM > OUT.TXT"}) + levelToFile("LEVEL.TXT"));
    EXPECT_EQ(onDrive("OUT.TXT"), onLinux.out);
    EXPECT_EQ(levelIn("LEVEL.TXT"), std::to_string(onLinux.status));
}

// The dates of DOS's own range, 1980 to 2099, that matter: its ends, leap
// days, the turn of the century, a negative remainder (2000-03-01), April and
// September, whose month terms lie nearest an integer, and every weekday.
INSTANTIATE_TEST_SUITE_P(Dates, QuendalCom,
                         testing::Values("2024-12-21", "2025-01-05", "2000-01-01", "2000-02-29",
                                         "2000-03-01", "2099-12-31", "1980-01-01", "1999-12-31",
                                         "2024-02-29", "2024-04-30", "2023-09-01", "2026-12-22",
                                         "2038-01-18", "2051-03-01", "1988-06-16"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return "On" + name;
                         });

TEST_P(DocumentedBatchInDosBox, TakesTheBranchOfTheDay)
{
    expectBranchesOf(documentedBatch(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(In, DocumentedBatchInDosBox, testing::ValuesIn(documentsWithABatchFile),
                         nameOfDocument);

TEST_F(DosBox, TryBatLeavesTheReportAndItsErrorlevel)
{
    const std::string fakeTime = "@2024-12-21 12:00:00";
    fs::copy_file(SOURCE_DIR "/doc/TRY.BAT", drive() / "TRY.BAT");
    runBatch(fakeTime, batch({"@ECHO OFF", "CALL TRY.BAT"}));
    EXPECT_EQ(onDrive("OUT.TXT"), runQuendal(fakeTime).out + "ERRORLEVEL 6\r\n");
}

TEST_F(DosBox, ReadmesCommandTellsTheFakedDate)
{
    // Run where the README's build and doc are, with quendal.com and TRY.BAT.
    const std::string line =
        documentedLine(SOURCE_DIR "/README.md", "SDL_VIDEODRIVER=dummy faketime");
    ASSERT_NE(line, "") << "the README shows no DOSBox command";
    fs::create_directories(folder / "build");
    fs::create_directories(folder / "doc");
    fs::copy_file(quendalCom, folder / "build" / "quendal.com");
    fs::copy_file(SOURCE_DIR "/doc/TRY.BAT", folder / "doc" / "TRY.BAT");
    const Outcome outcome = run({"timeout", std::to_string(dosboxSeconds), "sh", "-c",
                                 "cd \"$0\" && " + line, folder.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.ends_with(runQuendal("@2024-12-21 12:00:00").out + "ERRORLEVEL 6\r\n"))
        << outcome.out;
}

TEST_F(DosBox, ZipsReadmeBatchTakesTheBranchOfTheDayInTheDosFolder)
{
    const fs::path zip = makePackage("ZIP", folder / "packages", "-dos-windows.zip");
    ASSERT_TRUE(unpackZip(zip, folder / "zip"));
    mounted = folder / "zip" / "DOS";
    expectBranchesOf(documentedBatch((folder / "zip" / "README.TXT").string()));
}

TEST_F(DosBox, FreeDosPackageRunsFromItsTree)
{
    const fs::path zip = makePackage("ZIP", folder / "packages", "quendal.zip");
    ASSERT_TRUE(unpackZip(zip, folder / "freedos"));
    mounted = folder / "freedos";
    const std::string fakeTime = "@2024-12-21 12:00:00";
    runBatch(fakeTime, batch({"@ECHO OFF", "BIN\\QUENDAL.COM > OUT.TXT"}));
    EXPECT_EQ(onDrive("OUT.TXT"), runQuendal(fakeTime).out);
}

TEST(QuendalComImage, FitsInOneKibibyte)
{
    if (quendalCom.empty())
        GTEST_SKIP() << "quendal.com was not built: apt-get install g++-i686-linux-gnu";
    const auto size = fs::file_size(quendalCom);
    EXPECT_GT(size, 0U);
    EXPECT_LE(size, 1024U) << "quendal.com is " << size << " bytes";
}

} // namespace
