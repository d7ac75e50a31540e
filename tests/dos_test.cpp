// SPDX-License-Identifier: MIT
// quendal.com run in DOSBox under faketime, as a batch file would run it:
// output redirected to a file and the exit status read through
// IF ERRORLEVEL. Its bytes must be those of the Linux build for the same
// date, and its ERRORLEVEL the weekday number. The documents' batch files
// are run in documents_test.cpp, the zips' programs in package_test.cpp.

#include "dosbox.h"
#include "process.h"
#include "report_text.h"
#include "sweep_report.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A .COM that does nothing but end with status.
std::string endingWith(std::uint8_t status)
{
    return {'\xB8', static_cast<char>(status), '\x4C', '\xCD', '\x21'}; // mov ax, 4Cxxh; int 21h
}

class QuendalCom : public DosBox, public testing::WithParamInterface<std::string> {};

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
        EXPECT_EQ(onDrive("OUT" + n + ".TXT"), reportOf(c.dateLine, c.number))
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

TEST(QuendalComImage, FitsInOneKibibyte)
{
    if (std::string(QUENDAL_COM_PATH).empty())
        GTEST_SKIP() << "quendal.com was not built: apt-get install " DOS_PACKAGES;
    const auto size = fs::file_size(QUENDAL_COM_PATH);
    EXPECT_GT(size, 0U);
    EXPECT_LE(size, 1024U) << "quendal.com is " << size << " bytes";
}

} // namespace
