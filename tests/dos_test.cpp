// SPDX-License-Identifier: MIT
// quendal.com run in DOSBox under faketime, as a batch file would run it:
// output redirected to a file and the exit status read through
// IF ERRORLEVEL. Its bytes must be those of the Linux build for the same
// date, and its ERRORLEVEL the weekday number. The documents' batch files
// are run in documents_test.cpp, the zips' programs in package_test.cpp.

#include "dosbox.h"
#include "faketime.h"
#include "files.h"
#include "process.h"
#include "report_text.h"
#include "scratch.h"
#include "sweep_report.h"
#include "text.h"
#include "tools.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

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
    runBatch(referenceDay, runBat);
    for (const std::uint8_t status : statuses)
        EXPECT_EQ(levelIn("S" + std::to_string(status) + ".TXT"), std::to_string(status));
}

TEST_F(DosBox, EndsWithTheWeekdayWhenOutputGoesToNul)
{
    const std::string fakeTime = referenceDay;
    runBatch(fakeTime, batch({"@ECHO OFF", "QUENDAL.COM > NUL"}) + levelToFile("LEVEL.TXT"));
    EXPECT_EQ(levelIn("LEVEL.TXT"), std::to_string(runQuendal(fakeTime).status));
}

TEST_F(DosBox, TrustsOnlyTheLowHalvesThatDosPromises)
{
    const std::string fakeTime = referenceDay;
    const Outcome onLinux = runQuendal(fakeTime);
    fs::copy_file(SCRAMBLER_COM_PATH, drive() / "SCRAMBLE.COM");

    runBatch(fakeTime, batch({"@ECHO OFF", "SCRAMBLE.COM", "QUENDAL.COM > OUT.TXT"}) +
                           levelToFile("LEVEL.TXT"));
    EXPECT_EQ(onDrive("OUT.TXT"), onLinux.out);
    EXPECT_EQ(levelIn("LEVEL.TXT"), std::to_string(onLinux.status));
}

TEST_F(DosBox, StartsWithTheUpperHalfOfEspSet)
{
    const std::string fakeTime = referenceDay;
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
    runBatch(referenceDay, batch({"@ECHO OFF", "SWEEP.COM > SWEEP.TXT"}));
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
    runBatch(referenceDay, runBat);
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

TEST(QuendalComImage, FitsIn1088Bytes)
{
    SKIP_UNLESS_BUILT("quendal.com", QUENDAL_COM_PATH, DOS_PACKAGES);
    const auto size = fs::file_size(QUENDAL_COM_PATH);
    EXPECT_GT(size, 0U);
    EXPECT_LE(size, 1088U) << "quendal.com is " << size << " bytes";
    EXPECT_NE(readFile(SOURCE_DIR "/README.md").find("at most 1088 bytes"), std::string::npos)
        << "the README names another bound";
}

// An instruction as objdump lists it: its address, bytes and text.
struct Instruction {
    unsigned address;
    std::string bytes;
    std::string text;
};

// quendal.com as an 8086 reads it, from its entry at 100h.
std::vector<Instruction> as8086Reads(const std::string& image)
{
    const Outcome listing =
        run({"objdump", "-D", "-b", "binary", "-m", "i8086", "--adjust-vma=0x100", image});
    EXPECT_EQ(listing.status, 0) << listing.err;
    std::vector<Instruction> instructions;
    const std::regex line(" *([0-9a-f]+):\t([0-9a-f ]+?) *\t(.*)");
    for (const std::string& text : linesOf(listing.out)) {
        std::smatch parts;
        if (std::regex_match(text, parts, line))
            instructions.push_back(
                {static_cast<unsigned>(std::stoul(parts[1], nullptr, 16)), parts[2], parts[3]});
    }
    return instructions;
}

// Whether an instruction is one that a CPU before the 386 cannot run: an
// operand- or address-size prefix, or an opcode after 0Fh.
bool needsA386(const Instruction& instruction)
{
    return instruction.bytes.starts_with("66") || instruction.bytes.starts_with("67") ||
           instruction.bytes.starts_with("0f");
}

TEST(QuendalComImage, TellsA386BeforeItsFirst386Instruction)
{
    // Up to the branches of the check, and on the way that they take on an
    // older CPU up to its exit, nothing but what an 8086 runs.
    SKIP_WITHOUT("objdump");
    SKIP_UNLESS_BUILT("quendal.com", QUENDAL_COM_PATH, DOS_PACKAGES);
    const std::vector<Instruction> code = as8086Reads(QUENDAL_COM_PATH);
    const auto first386 = std::find_if(code.begin(), code.end(), needsA386);
    ASSERT_NE(first386, code.end());
    std::vector<unsigned> olderCpus; // where the check's branches go
    for (auto instruction = code.begin(); instruction != first386; ++instruction) {
        std::smatch target;
        if (std::regex_match(instruction->text, target, std::regex("j[a-z]+ +0x([0-9a-f]+)")) &&
            !instruction->text.starts_with("jmp"))
            olderCpus.push_back(static_cast<unsigned>(std::stoul(target[1], nullptr, 16)));
    }
    ASSERT_GE(olderCpus.size(), 1U) << "no branch before " << first386->text;
    EXPECT_NE(readFile(QUENDAL_COM_PATH).find("Quendal needs a 386 or later\r\n"),
              std::string::npos);
    for (const unsigned start : olderCpus) {
        auto instruction = std::find_if(code.begin(), code.end(),
                                        [&](const Instruction& i) { return i.address == start; });
        ASSERT_NE(instruction, code.end()) << std::hex << start;
        // It writes to standard error, handle 2, and ends.
        int calls = 0;
        bool toStandardError = false;
        for (; instruction != code.end() && calls < 2; ++instruction) {
            EXPECT_FALSE(needsA386(*instruction))
                << std::hex << instruction->address << ": " << instruction->text;
            calls += instruction->text.starts_with("int    $0x21");
            toStandardError = toStandardError || instruction->text == "mov    $0x2,%bx";
        }
        EXPECT_EQ(calls, 2) << "the way for an older CPU writes and ends";
        EXPECT_TRUE(toStandardError);
    }
}

// quendal.com on one CPU type of DOSBox-X, and whether that CPU can run it.
struct CpuType {
    const char* name;
    bool runsQuendal;
};

void PrintTo(const CpuType& cpu, std::ostream* out)
{
    *out << cpu.name;
}

class OnCpuType : public testing::TestWithParam<CpuType> {
protected:
    void SetUp() override
    {
        if (const std::string why = whyNoQuendalCom(); !why.empty())
            GTEST_SKIP() << why;
        SKIP_WITHOUT("node");
        if (!fs::exists(DOSBOX_X_EMULATORS))
            GTEST_SKIP() << "DOSBox-X is missing: bash scripts/test-assets installs it from "
                            "tests/dosbox-x with npm";
    }
    // Runs RUN.BAT of the drive in DOSBox-X on this CPU type. Its
    // WebAssembly build now and then breaks off a run of 32-bit code with
    // "null function or function signature mismatch", the more often the
    // more loaded the machine: such a run, which the runner ends with 3, is
    // run again, up to five times in all. The tests of this table run alone
    // (tests/CMakeLists.txt).
    void runBatch(const std::string& runBat)
    {
        writeFile(drive / "RUN.BAT", runBat);
        const int seconds = 60;
        Outcome dosboxX;
        for (int attempt = 0; attempt < 5; ++attempt) {
            dosboxX = run({"timeout", "-s", "KILL", std::to_string(seconds), "node",
                           SOURCE_DIR "/tests/dosbox-x/run.js", DOSBOX_X_EMULATORS, GetParam().name,
                           drive.string()});
            if (dosboxX.status != 3)
                break;
        }
        ASSERT_NE(dosboxX.status, killedByItsTimeLimit)
            << "DOSBox-X did not end within " << seconds << " s";
        ASSERT_EQ(dosboxX.status, 0) << endOf(dosboxX.err, 2000);
    }

    // The number in a file that levelToFile wrote.
    std::string levelIn(const std::string& name) const
    {
        const std::string level = readFile(drive / name);
        return level.substr(0, level.find_first_of(" \r\n"));
    }

    ScratchFolder scratch;
    const fs::path drive = scratch.path();
};

TEST_P(OnCpuType, RunsOrRefusesAtOnce)
{
    // DOSBox-X's DOS clock stands at 1998-07-24, whatever the host's.
    fs::copy_file(QUENDAL_COM_PATH, drive / "QUENDAL.COM");
    writeFile(drive / "LEVEL.BAT", levelBat());
    runBatch(batch({"@ECHO OFF", "QUENDAL.COM > OUT.TXT"}) + levelToFile("LEVEL.TXT"));
    if (HasFatalFailure())
        return;
    if (GetParam().runsQuendal) {
        const Outcome onLinux = runQuendal("@1998-07-24 12:00:00");
        EXPECT_EQ(readFile(drive / "OUT.TXT"), onLinux.out);
        EXPECT_EQ(levelIn("LEVEL.TXT"), std::to_string(onLinux.status));
    } else {
        EXPECT_EQ(readFile(drive / "OUT.TXT"), "")
            << "the report went out on a " << GetParam().name;
        EXPECT_EQ(levelIn("LEVEL.TXT"), "9");
    }
}

TEST_P(OnCpuType, PutsBackTheCallersFlagsAndTellsAnOlderCpuOnStandardError)
{
    // FLAGS.COM starts it with IF, NT and IOPL 2 set, as far as the CPU
    // keeps them: each of its INT 21h calls must see them as they were,
    // the check's own value of them (NT and IOPL 3) gone, interrupts on.
    fs::copy_file(QUENDAL_COM_PATH, drive / "QUENDAL.COM");
    fs::copy_file(FLAGS_LAUNCHER_COM_PATH, drive / "FLAGS.COM");
    writeFile(drive / "LEVEL.BAT", levelBat());
    runBatch(batch({"@ECHO OFF", "FLAGS.COM > OUT.TXT"}) + levelToFile("LEVEL.TXT"));
    if (HasFatalFailure())
        return;
    const std::string flags = readFile(drive / "FLAGS.BIN");
    ASSERT_GE(flags.size(), 4U) << "no INT 21h call of quendal.com was seen";
    const auto word = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(flags[at]) |
                                     static_cast<unsigned char>(flags[at + 1]) << 8);
    };
    const unsigned kept = 0x7200; // NT, IOPL and IF
    const unsigned started = word(0) & kept;
    if (GetParam().runsQuendal)
        EXPECT_EQ(started, 0x6200U) << "FLAGS.COM could not set them";
    for (std::size_t at = 2; at + 1 < flags.size(); at += 2)
        EXPECT_EQ(word(at) & kept, started) << std::hex << "call " << at / 2 << ": FLAGS "
                                            << word(at) << ", started with " << word(0);
    // The line for an older CPU, whole, on standard error and nowhere else.
    const std::string line = GetParam().runsQuendal ? "" : "Quendal needs a 386 or later\r\n";
    EXPECT_EQ(readFile(drive / "ERR.TXT"), line);
    if (GetParam().runsQuendal) {
        const Outcome onLinux = runQuendal("@1998-07-24 12:00:00");
        EXPECT_EQ(readFile(drive / "OUT.TXT"), onLinux.out);
        EXPECT_EQ(levelIn("LEVEL.TXT"), std::to_string(onLinux.status));
    } else {
        EXPECT_EQ(readFile(drive / "OUT.TXT"), "");
        EXPECT_EQ(levelIn("LEVEL.TXT"), "9");
    }
}

const CpuType cpuTypes[] = {
    {"8086", false}, {"80186", false}, {"286", false},
    {"386", true},   {"486", true},    {"pentium", true},
};
INSTANTIATE_TEST_SUITE_P(DosBoxX, OnCpuType, testing::ValuesIn(cpuTypes),
                         [](const testing::TestParamInfo<CpuType>& info) {
                             return "Cpu" + std::string(info.param.name);
                         });

} // namespace
