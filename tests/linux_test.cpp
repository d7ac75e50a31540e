// SPDX-License-Identifier: MIT
// The built quendal run as a user would, under faketime: its exact bytes and
// its exit status, on ordinary days, in two time zones, with arguments, with
// output that cannot be written and with dates that cannot be had. Every
// Linux build runs them, the other CPUs' under qemu-user, and must give the
// same bytes as this one's. QUENDAL=/usr/bin/quendal runs them on that
// program instead of this CPU's build.

#include "faketime.h"
#include "files.h"
#include "linux_builds.h"
#include "process.h"
#include "report_text.h"
#include "scratch.h"
#include "sweep_report.h"
#include "text.h"
#include "toolchain_probe.h"
#include "tools.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// The words that preload a library of this build into the command after
// them: by its name, from its folder, as LD_PRELOAD splits a path at blanks.
std::vector<std::string> preloading(const std::filesystem::path& library)
{
    return {"env", "LD_LIBRARY_PATH=" + library.parent_path().string(),
            "LD_PRELOAD=" + library.filename().string()};
}

class Quendal : public testing::TestWithParam<LinuxBuild> {
protected:
    void SetUp() override { SKIP_WITHOUT("faketime"); }

    // The command that runs this build's quendal.
    const std::vector<std::string>& quendal() const { return GetParam().command; }

    // quendal, or another command, at a fake time.
    std::vector<std::string> at(const std::string& fakeTime, const std::string& zone = "") const
    {
        return underFakeTime(fakeTime, quendal(), zone);
    }
    static std::vector<std::string> at(const std::string& fakeTime,
                                       const std::vector<std::string>& command,
                                       const std::string& zone = "")
    {
        return underFakeTime(fakeTime, command, zone);
    }
};

class NativeQuendal : public Quendal {};

TEST_P(Quendal, ReportsTodayAndEndsWithItsNumber)
{
    struct Case {
        std::string day;
        std::string dateLine;
        int number;
    };
    const Case cases[] = {
        {"2024-12-21", "Sat  12/21/2024", 6},
        {"2025-01-05", "Sun  1/5/2025", 0},
        {"2000-01-01", "Sat  1/1/2000", 6},
        {"2000-02-29", "Tue  2/29/2000", 2},
        {"2099-12-31", "Thu  12/31/2099", 4},
        {"1980-01-01", "Tue  1/1/1980", 2},
        {"2026-12-22", "Tue  12/22/2026", 2},
        {"9999-12-31", "Fri  12/31/9999", 5},
        {"2024-03-08", "Fri  3/8/2024", 5},
        {"2024-10-10", "Thu  10/10/2024", 4},
        {"2023-05-01", "Mon  5/1/2023", 1},
        {"2023-05-03", "Wed  5/3/2023", 3},
        // Past the ends of 32-bit time: 2038-01-19 03:14:07 UTC, signed, and
        // 2106-02-07 06:28:15 UTC, unsigned.
        {"2038-01-19", "Tue  1/19/2038", 2},
        {"2040-06-01", "Fri  6/1/2040", 5},
        {"2106-02-08", "Mon  2/8/2106", 1},
        // A two-digit year is read as the 1900s: the weekday of 1950-06-15.
        {"0050-06-15", "Thu  6/15/50", 4},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(at("@" + c.day + " 12:00:00"));
        EXPECT_EQ(outcome.out, reportOf(c.dateLine, c.number)) << c.day;
        EXPECT_EQ(outcome.status, c.number) << c.day;
        EXPECT_EQ(outcome.err, "") << c.day;
    }
}

TEST_P(Quendal, TellsTheLocalDate)
{
    const long long noonOn21December2024 = 1734782400; // UTC
    const std::string when = offsetTo(noonOn21December2024);

    const Outcome east = run(at(when, "UTC-13")); // 01:00 on the 22nd
    EXPECT_EQ(east.out, reportOf("Sun  12/22/2024", 0));
    EXPECT_EQ(east.status, 0);

    const Outcome west = run(at(when, "UTC+11")); // 01:00 on the 21st
    EXPECT_EQ(west.out, reportOf("Sat  12/21/2024", 6));
    EXPECT_EQ(west.status, 6);
}

TEST_P(Quendal, IgnoresItsArguments)
{
    const std::vector<std::vector<std::string>> argumentLists = {
        {"--help"},
        {"-h", "/?", "--version", ""},
        {"%s%s%n", "\xff\xfe", "-", "--"},
        {std::string(100000, 'x')},
        std::vector<std::string>(2000, "1"),
    };
    for (const auto& arguments : argumentLists) {
        const Outcome outcome = run(at(referenceDay, joined(quendal(), arguments)));
        EXPECT_EQ(outcome.out, reportOf("Sat  12/21/2024", 6)) << arguments.front().substr(0, 20);
        EXPECT_EQ(outcome.status, 6) << arguments.front().substr(0, 20);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_P(Quendal, KeepsItsStatusWhenOutputFails)
{
    const std::string file =
        (std::filesystem::temp_directory_path() / ("quendal-limited-" + std::to_string(getpid())))
            .string();
    // The redirections are made inside the faked process: faketime itself
    // would take a closed descriptor 1 for files of its own. "$@" is quendal.
    const std::string shellCommands[] = {
        "exec \"$@\" >&-",                            // closed
        "exec \"$@\" >/dev/full",                     // a full disk
        "exec \"$@\" 1</dev/null",                    // open, but not for writing
        "ulimit -f 0; exec \"$@\" >\"" + file + "\"", // a file that may not grow
    };
    for (const std::string& shellCommand : shellCommands) {
        const Outcome outcome =
            run(at(referenceDay, joined({"sh", "-c", shellCommand, "sh"}, quendal())));
        EXPECT_EQ(outcome.status, 6) << shellCommand;
        EXPECT_EQ(outcome.err, "") << shellCommand;
    }
    std::remove(file.c_str());

    const Outcome intoBrokenPipe = run(at(referenceDay), Output::brokenPipe);
    EXPECT_EQ(intoBrokenPipe.status, 6) << "SIGPIPE must not end the run";
    EXPECT_EQ(intoBrokenPipe.err, "");
}

TEST_P(NativeQuendal, WritesAllOfItWhereWritesAreInterruptedAndShort)
{
    // One write interrupted, then five bytes a write at the most, by a
    // library of this CPU's.
    const Outcome shortWrites = run(joined(preloading(SHORT_WRITES_PATH), at(referenceDay)));
    EXPECT_EQ(shortWrites.out, reportOf("Sat  12/21/2024", 6));
    EXPECT_EQ(shortWrites.status, 6);
}

TEST_P(NativeQuendal, RunsUnderFakeTimeWhereAFaketimeThatEndedLeftItsStateUnderTheSameId)
{
    // What a faketime that was killed leaves in /dev/shm, planted for the
    // process id that the next one is given: that of the shell, which the
    // command's words then replace.
    const ScratchFolder scratch;
    const std::string idFile = (scratch.path() / "id").string();
    const std::vector<std::string> planting = {
        "sh", "-c",
        "echo $$ >\"$0\"; touch \"/dev/shm/sem.faketime_sem_$$\" \"/dev/shm/faketime_shm_$$\"; "
        "exec \"$@\"",
        idFile};
    const Outcome outcome = run(joined(planting, at(referenceDay)));
    const std::string id = linesOf(readFile(idFile)).at(0);
    std::filesystem::remove("/dev/shm/sem.faketime_sem_" + id);
    std::filesystem::remove("/dev/shm/faketime_shm_" + id);
    EXPECT_EQ(outcome.out, reportOf("Sat  12/21/2024", 6)) << outcome.err;
    EXPECT_EQ(outcome.status, 6);
}

TEST_P(NativeQuendal, RejectsTheDateWhenTheClockCannotBeRead)
{
    const Outcome outcome = run(joined(preloading(CLOCK_FAILS_PATH), quendal()));
    EXPECT_EQ(outcome.out, reportOf("ERR  0/0/0", 9));
    EXPECT_EQ(outcome.status, 9);
}

TEST_P(Quendal, WaitsForAFullNonBlockingOutput)
{
    // A non-blocking pipe that is full until the reader comes: the whole
    // report once it does. Asleep while it waits, in poll: a build that
    // tried again and again would make thousands of calls in that time,
    // where one that waits makes a few (qemu-user's, for another CPU, as it
    // makes them for the program), whatever the machine's load.
    SKIP_WITHOUT("strace");
    const ScratchFolder scratch;
    const std::string trace = (scratch.path() / "trace").string();
    const Outcome fullPipe =
        run(joined({"strace", "-f", "-o", trace, "-e", "trace=write,poll,ppoll,select,pselect6"},
                   at(referenceDay)),
            Output::fullPipe);
    EXPECT_EQ(fullPipe.out, reportOf("Sat  12/21/2024", 6));
    EXPECT_EQ(fullPipe.status, 6);
    EXPECT_EQ(fullPipe.err, "");
    std::size_t calls = 0;
    for (const std::string& line : linesOf(readFile(trace)))
        calls += !contains(line, " resumed>") && !contains(line, "+++") && !contains(line, "---");
    EXPECT_LT(calls, 100u) << "calls to write or wait on a pipe full for " << fullPipeSeconds
                           << " s:\n"
                           << readFile(trace);
}

TEST_P(Quendal, RejectsADateItCannotHave)
{
    const long long noonOn1January10000 = 253402344000; // UTC
    const std::string fakeTimes[] = {
        offsetTo(noonOn1January10000), // five-digit year
        offsetTo(67767976233576000),   // noon on 1 January of the year 2^31, past an int
        "+100000000000000000s",        // some three billion years on
    };
    for (const std::string& fakeTime : fakeTimes) {
        const Outcome outcome = run(at(fakeTime, "UTC0"));
        EXPECT_EQ(outcome.out, reportOf("ERR  0/0/0", 9)) << fakeTime;
        EXPECT_EQ(outcome.status, 9) << fakeTime;
        EXPECT_EQ(outcome.err, "") << fakeTime;
    }
}

TEST_P(Quendal, TellsTheSecondBefore1970)
{
    // time() would give -1, its failure, there; the clock says it as a date.
    const Outcome outcome = run(at("1969-12-31 23:59:59", "UTC0"));
    EXPECT_EQ(outcome.out, reportOf("Wed  12/31/1969", 3));
    EXPECT_EQ(outcome.status, 3);
}

TEST_P(Quendal, ItsCalculationGivesThisMachinesResultOnEveryInput)
{
    // The sweep beside this build's quendal, built by the same compiler
    // from the same objects of the calculation.
    const Outcome outcome = run(GetParam().sweep);
    EXPECT_EQ(outcome.out, sweepReport()) << GetParam().cpu;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
}

// Each other CPU's toolchain file names its CPU as uname -m names it there:
// CMAKE_SYSTEM_PROCESSOR, which names its static archive. It is not always
// Debian's name: hppa's is parisc.
class CrossToolchain : public testing::TestWithParam<LinuxBuild> {};

TEST_P(CrossToolchain, NamesTheCpuAsUnameDoesThere)
{
    std::vector<std::string> emulator = GetParam().command;
    emulator.pop_back();
    EXPECT_EQ(machineAsUnameSays(GetParam().compiler, emulator), GetParam().machine)
        << "CMAKE_SYSTEM_PROCESSOR of cmake/toolchains/linux-" << GetParam().cpu << ".cmake";
}

INSTANTIATE_TEST_SUITE_P(On, Quendal, testing::ValuesIn(linuxBuilds), nameOfLinuxBuild);
INSTANTIATE_TEST_SUITE_P(On, CrossToolchain,
                         testing::ValuesIn(std::begin(linuxBuilds) + 1, std::end(linuxBuilds)),
                         nameOfLinuxBuild);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CrossToolchain);
INSTANTIATE_TEST_SUITE_P(Static, Quendal, testing::ValuesIn(staticLinuxBuilds), nameOfLinuxBuild);
INSTANTIATE_TEST_SUITE_P(On, NativeQuendal, testing::Values(linuxBuilds[0]), nameOfLinuxBuild);

} // namespace
