// SPDX-License-Identifier: MIT
// The built quendal run as a user would, under faketime: its exact bytes and
// its exit status, on ordinary days, in two time zones, with arguments, with
// output that cannot be written and with dates that cannot be had. Every
// Linux build runs them, the other CPUs' under qemu-user, and must give the
// same bytes as this one's. QUENDAL=/usr/bin/quendal runs them on that
// program instead of this CPU's build.

#include "linux_builds.h"
#include "process.h"
#include "report_text.h"
#include "scratch.h"
#include "sweep_report.h"
#include "tools.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
    const std::string day = "@2024-12-21 12:00:00";
    const std::vector<std::vector<std::string>> argumentLists = {
        {"--help"},
        {"-h", "/?", "--version", ""},
        {"%s%s%n", "\xff\xfe", "-", "--"},
        {std::string(100000, 'x')},
        std::vector<std::string>(2000, "1"),
    };
    for (const auto& arguments : argumentLists) {
        const Outcome outcome = run(at(day, joined(quendal(), arguments)));
        EXPECT_EQ(outcome.out, reportOf("Sat  12/21/2024", 6)) << arguments.front().substr(0, 20);
        EXPECT_EQ(outcome.status, 6) << arguments.front().substr(0, 20);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_P(Quendal, KeepsItsStatusWhenOutputFails)
{
    const std::string day = "@2024-12-21 12:00:00";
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
        const Outcome outcome = run(at(day, joined({"sh", "-c", shellCommand, "sh"}, quendal())));
        EXPECT_EQ(outcome.status, 6) << shellCommand;
        EXPECT_EQ(outcome.err, "") << shellCommand;
    }
    std::remove(file.c_str());

    const Outcome intoBrokenPipe = run(at(day), Output::brokenPipe);
    EXPECT_EQ(intoBrokenPipe.status, 6) << "SIGPIPE must not end the run";
    EXPECT_EQ(intoBrokenPipe.err, "");
}

TEST_P(NativeQuendal, WritesAllOfItWhereWritesAreInterruptedAndShort)
{
    // One write interrupted, then five bytes a write at the most, by a
    // library of this CPU's.
    const std::string day = "@2024-12-21 12:00:00";
    const Outcome shortWrites = run(joined(preloading(SHORT_WRITES_PATH), at(day)));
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
    const Outcome outcome = run(joined(planting, at("@2024-12-21 12:00:00")));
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
    const std::string day = "@2024-12-21 12:00:00";
    // A non-blocking pipe that is full until the reader comes.
    const Outcome fullPipe = run(at(day), Output::fullPipe);
    EXPECT_EQ(fullPipe.out, reportOf("Sat  12/21/2024", 6));
    EXPECT_EQ(fullPipe.status, 6);
    EXPECT_EQ(fullPipe.err, "");
    // Asleep while it waits: a build that tried again and again would spend
    // most of that time on the processor, beyond what a run takes anyway
    // (most of it qemu's start, for another CPU).
    const double waiting = fullPipe.cpuSeconds - run(at(day)).cpuSeconds;
    EXPECT_LT(waiting, fullPipeSeconds / 4)
        << "quendal spent " << waiting << " s of CPU more on a pipe full for " << fullPipeSeconds
        << " s";
}

TEST_P(Quendal, RejectsADateItCannotHave)
{
    const long long noonOn1January10000 = 253402344000; // UTC
    const std::string fakeTimes[] = {
        offsetTo(noonOn1January10000), // five-digit year
        offsetTo(67767976233576000),   // noon on 1 January of the year 2^31, past an int
        "+100000000000000000s",        // beyond what localtime can tell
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

// musl reads the zone rules with code of its own: the static build must
// tell the local date as the glibc build does, from TZ however it is given,
// and from /etc/localtime without it, which qemu-user's -L gives it from a
// folder of the test's. The glibc build runs as it is (under qemu it would
// be slow beyond use when built with the sanitizers), and reads the same
// zone's file through TZ there.
TEST(StaticQuendal, TellsTheLocalDateAsTheGlibcBuildDoes)
{
    SKIP_WITHOUT("faketime");
    if (staticBuilds.empty())
        GTEST_SKIP() << "the static quendal was not built: apt-get install musl-dev";
    const StaticBuild& own = staticBuilds.front();
    const std::string localZone = "/usr/share/zoneinfo/Pacific/Chatham";
    ScratchFolder root;
    std::filesystem::create_directories(root.path() / "etc");
    std::filesystem::copy_file(localZone, root.path() / "etc" / "localtime");

    const std::string zones[] = {
        "Pacific/Kiritimati",                           // UTC+14
        "Pacific/Apia",                                 // skipped 30 December 2011
        "Australia/Lord_Howe",                          // half an hour of summer time
        "Africa/Casablanca",                            // summer time but in Ramadan
        "Antarctica/Troll",                             // two hours of it
        "Europe/Dublin",                                // summer time as the standard
        "America/St_Johns",                             // UTC-3:30
        ":Europe/Berlin",                               // a name after a colon
        "/usr/share/zoneinfo/Asia/Kathmandu",           // a file, UTC+5:45
        "EST5EDT,M3.2.0,M11.1.0",                       // a POSIX rule
        "<+1345>-13:45<+1445>,M9.5.0/2:45,M4.1.0/3:45", // one with odd minutes
        "UTC+13",
        "",                // empty: UTC
        "Nowhere/Unknown", // unknown: UTC
    };
    const long long moments[] = {
        1325232000, // 2011-12-30 08:00 UTC: 29 December in Apia
        1325246400, // 2011-12-30 12:00 UTC: 31 December there
        1734782400, // 2024-12-21 12:00 UTC
        2147515200, // 2038-01-20 12:00 UTC, past 32-bit time
        4117003200, // 2100-06-17 12:00 UTC, past the zone files' tables
        -616075200, // 1950-06-24 12:00 UTC
    };
    // TZ for each, and the static build's words; nullopt: from /etc/localtime.
    const auto musl = [&](const std::optional<std::string>& zone) {
        return joined(zone ? std::vector<std::string>{"env", "TZ=" + *zone}
                           : std::vector<std::string>{"env", "-u", "TZ"},
                      {own.command.front(), "-U", "LD_PRELOAD", "-L", root.path().string(),
                       own.command.back()});
    };
    const auto glibc = [&](const std::optional<std::string>& zone) {
        return std::vector<std::string>{"env", "TZ=" + zone.value_or(localZone), BUILT_QUENDAL};
    };
    std::vector<std::optional<std::string>> settings = {std::nullopt};
    for (const std::string& zone : zones)
        settings.push_back(zone);
    for (const auto& zone : settings)
        for (const long long moment : moments) {
            const Outcome expected = run(underFakeTime(offsetTo(moment), glibc(zone)));
            const Outcome got = run(underFakeTime(offsetTo(moment), musl(zone)));
            const std::string which = zone.value_or("/etc/localtime");
            EXPECT_EQ(got.out, expected.out) << which << " at " << moment << ": " << got.err;
            EXPECT_EQ(got.status, expected.status) << which << " at " << moment << ": " << got.err;
            EXPECT_EQ(expected.err, "") << which << " at " << moment;
        }
    // The zone reaches them: noon UTC is the next day at UTC+14.
    const Outcome kiritimati =
        run(underFakeTime(offsetTo(1734782400), musl(std::string("Pacific/Kiritimati"))));
    EXPECT_EQ(kiritimati.out, reportOf("Sun  12/22/2024", 0));
}

// ---- Zone inputs that a damaged or unusual system gives: each one to the
// static build and to the glibc build, whose bytes and status it must give.

// 2026-12-25 02:20 UTC is the 24th in New York; 2026-06-15 15:20 UTC is the
// 16th at Lord Howe Island and at Kiritimati. Both are an hour or more from
// midnight in each zone and in UTC, as a table's runs take minutes.
constexpr long long christmasEveInNewYork = 1798165200;
constexpr long long june16InThePacific = 1781536800;
// 2026-12-25 10:20 UTC: an hour's offset more or less changes the date.
constexpr long long christmasMorning = 1798194000;

struct ZoneRun {
    std::string out;
    int status;
};

// Runs a command once for each input, under faketime at a moment: with TZ
// set to the input, or, given a root folder, with TZ unset and the root's
// etc/localtime a link to the input. Each run is ended after a time limit,
// so that a run that hangs fails its row rather than the whole test.
std::vector<ZoneRun> runEachZone(const std::vector<std::string>& command,
                                 const std::vector<std::string>& inputs, long long moment,
                                 const std::filesystem::path& folder, const std::string& root = "",
                                 const std::vector<std::string>& environment = {})
{
    static int lists = 0;
    const std::filesystem::path list = folder / ("inputs-" + std::to_string(++lists));
    std::ofstream(list) << [&] {
        std::string text;
        for (const std::string& input : inputs)
            text += input + "\n";
        return text;
    }();
    const std::string eachInput = R"(
list=$1 root=$2
shift 2
while IFS= read -r input; do
    if [ -n "$root" ]; then
        ln -sfn "$input" "$root/etc/localtime"
        env -u TZ timeout -s KILL 10 "$@" </dev/null
    else
        TZ=$input timeout -s KILL 10 "$@" </dev/null
    fi
    printf '\036%d\n' $?
done <"$list"
)";
    const Outcome outcome = run(underFakeTime(
        offsetTo(moment),
        joined(joined(joined({"env"}, environment), {"sh", "-c", eachInput, "sh", list, root}),
               command),
        "", 1800));
    std::vector<ZoneRun> runs;
    std::size_t at = 0;
    for (std::size_t end; (end = outcome.out.find('\036', at)) != std::string::npos;) {
        const std::size_t line = outcome.out.find('\n', end);
        runs.push_back({outcome.out.substr(at, end - at),
                        std::stoi(outcome.out.substr(end + 1, line - end - 1))});
        at = line + 1;
    }
    EXPECT_EQ(runs.size(), inputs.size()) << outcome.err;
    runs.resize(inputs.size(), {"", -1});
    return runs;
}

// Whether a run ended by itself with a status that quendal gives: neither
// a signal nor its time limit.
bool endedWell(const ZoneRun& run)
{
    return (run.status >= 0 && run.status <= 6) || run.status == 9;
}

// The static build's runs against the glibc build's, row by row, at each
// moment: inputs as TZ, or, with asLocaltime, as /etc/localtime (the glibc
// build reads the same file through TZ, as the test above says why). The
// rows that differ are shown, the first ten of them.
void expectTheGlibcAnswers(const StaticBuild& build, const std::vector<std::string>& inputs,
                           const std::vector<long long>& moments, bool asLocaltime,
                           const std::vector<std::string>& environment = {})
{
    ScratchFolder folder;
    const std::filesystem::path root = folder.path() / "root";
    std::filesystem::create_directories(root / "etc");
    const std::vector<std::string> musl = {
        build.command.front(), "-U", "LD_PRELOAD", "-L", root.string(), build.command.back()};
    int shown = 0;
    for (const long long moment : moments) {
        const std::vector<ZoneRun> expected =
            runEachZone({BUILT_QUENDAL}, inputs, moment, folder.path(), "", environment);
        const std::vector<ZoneRun> got = runEachZone(musl, inputs, moment, folder.path(),
                                                     asLocaltime ? root.string() : "", environment);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string row = (asLocaltime ? "/etc/localtime -> " : "TZ=") + inputs[i] +
                                    " at " + std::to_string(moment);
            const bool bothWell = endedWell(expected[i]) && endedWell(got[i]);
            if ((!bothWell || got[i].out != expected[i].out ||
                 got[i].status != expected[i].status) &&
                ++shown <= 10) {
                EXPECT_TRUE(endedWell(expected[i]))
                    << row << ": glibc build " << expected[i].status;
                EXPECT_TRUE(endedWell(got[i])) << row << ": static build " << got[i].status;
                EXPECT_EQ(got[i].out, expected[i].out) << row;
                EXPECT_EQ(got[i].status, expected[i].status) << row;
            }
        }
    }
    EXPECT_EQ(shown, 0) << "rows that differ";
}

// A zone's file, whole.
std::string zoneFile(const std::string& zone)
{
    return readFile("/usr/share/zoneinfo/" + zone);
}

// Writes bytes to a new file in a folder; its path.
std::string writtenFile(const std::filesystem::path& folder, const std::string& name,
                        const std::string& bytes)
{
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The zone files of the tables: one with summer time and a POSIX rule after
// its table, one with half an hour of summer time, one at UTC+14; with a
// moment where the zone's date is not UTC's.
struct ZoneSource {
    std::string zone;
    long long moment;
};
const ZoneSource zoneSources[] = {
    {"America/New_York", christmasEveInNewYork},
    {"Australia/Lord_Howe", june16InThePacific},
    {"Pacific/Kiritimati", june16InThePacific},
};

// Copies of a zone's file cut short at every step-th length, and at each of
// its last bytes, where its POSIX rule is.
std::vector<std::string> cutCopies(const std::filesystem::path& folder, const std::string& zone,
                                   std::size_t step)
{
    const std::string whole = zoneFile(zone);
    std::vector<std::string> files;
    for (std::size_t length = 0; length <= whole.size(); ++length)
        if (length % step == 0 || length + 64 >= whole.size())
            files.push_back(
                writtenFile(folder, "cut" + std::to_string(length), whole.substr(0, length)));
    return files;
}

// Damaged copies of a zone's file: bytes changed at random, from a seed of
// the test's own; and counts in either header raised past the data the
// file holds, by one and to the largest.
std::vector<std::string> damagedCopies(const std::filesystem::path& folder, const std::string& zone,
                                       int altered)
{
    const std::string whole = zoneFile(zone);
    std::vector<std::string> files;
    std::mt19937 random(20261225);
    for (int copy = 0; copy < altered; ++copy) {
        std::string bytes = whole;
        const int changes = 1 + copy % 4;
        for (int change = 0; change < changes; ++change)
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        files.push_back(writtenFile(folder, "altered" + std::to_string(copy), bytes));
    }
    // The first header, and the second one after the 32-bit data.
    const auto count = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(whole[at + i]);
        return value;
    };
    const std::size_t second =
        44 + count(32) * 5 + count(36) * 6 + count(40) + count(28) * 8 + count(24) + count(20);
    for (const std::size_t header : {std::size_t{0}, second})
        for (std::size_t field = 20; field < 44; field += 4)
            for (const std::uint32_t raised :
                 {count(header + field) + 1, std::uint32_t{0xFFFFFFFF}}) {
                std::string bytes = whole;
                for (int i = 0; i < 4; ++i)
                    bytes[header + field + i] = static_cast<char>(raised >> (24 - 8 * i));
                files.push_back(writtenFile(folder,
                                            "claims" + std::to_string(header + field) + "-" +
                                                std::to_string(raised),
                                            bytes));
            }
    return files;
}

// What is not a regular file: a FIFO, which a reader would wait on for
// ever, a socket, a directory, and devices.
std::vector<std::string> notRegularFiles(const std::filesystem::path& folder)
{
    const std::string fifo = (folder / "fifo").string();
    mkfifo(fifo.c_str(), 0600);
    const std::string socketPath = (folder / "socket").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    const int socketFile = socket(AF_UNIX, SOCK_STREAM, 0);
    bind(socketFile, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(socketFile);
    std::filesystem::create_directories(folder / "folder");
    return {fifo, socketPath, (folder / "folder").string(), "/dev/null", "/dev/zero", "/dev/full"};
}

// The damaged files of the first rows: a header that claims no data, then
// a line end; and the version's letter followed by random bytes.
std::vector<std::string> headerOnlyFiles(const std::filesystem::path& folder)
{
    std::vector<std::string> files = {
        writtenFile(folder, "header45", "TZif2" + std::string(39, '\0') + "\n")};
    std::mt19937 random(45);
    for (int copy = 0; copy < 5; ++copy) {
        std::string bytes = "TZif2";
        for (int i = 0; i < 5000; ++i)
            bytes += static_cast<char>(random() % 256);
        files.push_back(writtenFile(folder, "random" + std::to_string(copy), bytes));
    }
    return files;
}

class StaticZone : public testing::TestWithParam<StaticBuild> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT("faketime");
        if (staticBuilds.empty())
            GTEST_SKIP() << "the static quendal was not built: apt-get install musl-dev";
    }
};

struct ZoneCut {
    ZoneSource source;
    bool asLocaltime;
};

void PrintTo(const ZoneCut& cut, std::ostream* out)
{
    *out << cut.source.zone << (cut.asLocaltime ? " as /etc/localtime" : " as TZ");
}

class StaticZoneCut : public testing::TestWithParam<ZoneCut> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT("faketime");
        if (staticBuilds.empty())
            GTEST_SKIP() << "the static quendal was not built: apt-get install musl-dev";
    }
};

// Every length that a full disk or a failed update may leave of a zone's
// file: the static build of this CPU reads each as the glibc build does.
TEST_P(StaticZoneCut, AnswersAsTheGlibcBuildDoesAtEveryLength)
{
    ScratchFolder files;
    const ZoneSource& source = GetParam().source;
    expectTheGlibcAnswers(staticBuilds.front(), cutCopies(files.path(), source.zone, 1),
                          {source.moment}, GetParam().asLocaltime);
}

// Damaged zone files on every CPU: cut short, bytes changed, counts that
// claim more than the file holds, a bare header and random data after one,
// and files that are not regular.
TEST_P(StaticZone, AnswersAsTheGlibcBuildDoesOnDamagedZoneFiles)
{
    ScratchFolder files;
    std::vector<std::string> inputs = headerOnlyFiles(files.path());
    for (const std::string& file : notRegularFiles(files.path()))
        inputs.push_back(file);
    for (const ZoneSource& source : zoneSources) {
        const std::filesystem::path folder = files.path() / source.zone;
        std::filesystem::create_directories(folder);
        for (const auto& copies :
             {cutCopies(folder, source.zone, 41), damagedCopies(folder, source.zone, 40)})
            inputs.insert(inputs.end(), copies.begin(), copies.end());
    }
    for (const bool asLocaltime : {false, true})
        expectTheGlibcAnswers(GetParam(), inputs, {christmasEveInNewYork, june16InThePacific},
                              asLocaltime);
}

// Zone names that TZDIR resolves: a damaged file, one that is not regular,
// and a whole one, which the static build reads by the same path.
TEST_P(StaticZone, AnswersAsTheGlibcBuildDoesOnNamesInTzdir)
{
    ScratchFolder zones;
    const std::filesystem::path pacific = zones.path() / "Pacific";
    std::filesystem::create_directories(pacific);
    const std::string kiritimati = zoneFile("Pacific/Kiritimati");
    writtenFile(pacific, "Kiritimati", kiritimati);
    writtenFile(pacific, "Cut", kiritimati.substr(0, kiritimati.size() - 2));
    writtenFile(zones.path(), "header45", "TZif2" + std::string(39, '\0') + "\n");
    writtenFile(zones.path(), "UTC-14", kiritimati.substr(0, 100));
    mkfifo((pacific / "Fifo").c_str(), 0600);
    const std::vector<std::string> names = {"Pacific/Kiritimati",
                                            ":Pacific/Kiritimati",
                                            "Pacific/Cut",
                                            "Pacific/Fifo",
                                            "header45",
                                            "UTC-14",
                                            "America/New_York",
                                            "",
                                            "Pacific",
                                            ":"};
    expectTheGlibcAnswers(GetParam(), names, {christmasEveInNewYork, june16InThePacific}, false,
                          {"TZDIR=" + zones.path().string()});
}

// TZ rules beyond POSIX's ranges and its syntax, which glibc reads in a way
// of its own: hours past 24 and minutes or seconds past 59 cut to them,
// names of fewer than three letters refused, numbers with blanks and signs,
// rules that glibc fills in or ends early.
TEST_P(StaticZone, AnswersAsTheGlibcBuildDoesOnEveryTzRule)
{
    const std::vector<std::string> rules = {
        "XXX-167",
        "XXX+167",
        "XXX-999",
        "AB-14",
        "<>-14",
        "<A>-14",
        "XXX-0:0:99999",
        "XXX-24:60:60",
        "XXX-25",
        "XXX-65536",
        "XXX--14",
        "XXX- 14",
        "XXX-+14",
        "XXX-14:",
        "XXX14",
        "XXXX",
        "<+14>-14",
        "<+1234567>-14",
        "XXX-14,garbage",
        "XXX14,garbage",
        "XXX-14YY",
        "XXX-14YYY",
        "XXX5YYY",
        "XXX5YYY,",
        "XXX5YYY,M3.2.0",
        "XXX5YYY-,M3.2.0,M11.1.0",
        "XXX-14YYY-15,M1.1.0,M12.5.6",
        "XXX-14YYY,M1.1.0,M12.5.6/50",
        "XXX-14YYY,M1.1.0,M12.5.6/-50",
        "XXX-14YYY,M1.1.0,M12.5.6/200",
        "XXX-14YYY,M3.0.0,M11.1.0",
        "XXX-14YYY,M3.9.0,M11.1.0",
        "XXX-14YYY,M3.2.0x,M11.1.0",
        "XXX-14YYY,M3.2.0/,M11.1.0",
        "XXX-14YYY,M3.2,M11.1.0",
        "XXX5YYY,M3.2.0/ 5,M11.1.0/-1:-3",
        "XXX-14YYY,J1,J365",
        "XXX-14YYY,J0,J365",
        "XXX-14YYY,0,365",
        "XXX-14YYY,366,1",
        "XXX-14YYY,1,J366",
        "<+14>-14<+15>-15,J1/-167,J365/167",
        "EST5EDT,M3.2.0,M11.1.0",
        "<+1345>-13:45<+1445>,M9.5.0/2:45,M4.1.0/3:45",
    };
    expectTheGlibcAnswers(GetParam(), rules,
                          {christmasMorning, christmasEveInNewYork, june16InThePacific}, false);
}

// A zone file that is not a regular file is one that is not there, for
// every build: none of them waits on a FIFO, nor reads a device.
TEST_P(Quendal, TakesAZoneThatIsNotARegularFileForAMissingOne)
{
    ScratchFolder files;
    const std::string utc = reportOf("Fri  12/25/2026", 5); // at 02:20 UTC
    std::vector<std::string> zones;
    for (const std::string& file : notRegularFiles(files.path()))
        for (const std::string& prefix : {"", ":"})
            zones.push_back(prefix + file);
    zones.push_back("fifo");
    zones.push_back(":fifo");
    zones.push_back("/nowhere/at/all");
    const std::vector<ZoneRun> runs =
        runEachZone(quendal(), zones, christmasEveInNewYork, files.path(), "",
                    {"TZDIR=" + files.path().string()});
    for (std::size_t i = 0; i < zones.size(); ++i) {
        EXPECT_EQ(runs[i].out, utc) << zones[i];
        EXPECT_EQ(runs[i].status, 5) << zones[i];
    }
}

INSTANTIATE_TEST_SUITE_P(On, StaticZone, testing::ValuesIn(staticBuilds), nameOfStaticBuild);
INSTANTIATE_TEST_SUITE_P(
    On, StaticZoneCut,
    testing::Values(ZoneCut{zoneSources[0], false}, ZoneCut{zoneSources[0], true},
                    ZoneCut{zoneSources[1], false}, ZoneCut{zoneSources[1], true},
                    ZoneCut{zoneSources[2], false}, ZoneCut{zoneSources[2], true}),
    [](const testing::TestParamInfo<ZoneCut>& info) {
        std::string name = info.param.source.zone + (info.param.asLocaltime ? "_localtime" : "_TZ");
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });
INSTANTIATE_TEST_SUITE_P(On, Quendal, testing::ValuesIn(linuxBuilds), nameOfLinuxBuild);
INSTANTIATE_TEST_SUITE_P(Static, Quendal, testing::ValuesIn(staticLinuxBuilds), nameOfLinuxBuild);
INSTANTIATE_TEST_SUITE_P(On, NativeQuendal, testing::Values(linuxBuilds[0]), nameOfLinuxBuild);

} // namespace
