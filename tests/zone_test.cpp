// SPDX-License-Identifier: MIT
// The zone inputs that a damaged or unusual system gives, each run by the
// static build and by the glibc build under faketime, whose bytes and
// status it must give: every length of three zones' files, damaged copies
// of them, files that are not regular, TZ rules beyond POSIX's ranges and
// names in TZDIR; the static builds of the other CPUs under qemu-user. And
// no build, glibc's or musl's, waits on a zone that is not a regular file.

#include "faketime.h"
#include "files.h"
#include "linux_builds.h"
#include "process.h"
#include "report_text.h"
#include "scratch.h"
#include "tools.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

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
// build reads the same file through TZ, as StaticQuendal's test in
// linux_test.cpp says why). The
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

// A count of a TZif header at a place in the data.
std::uint32_t countAt(const std::string& data, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(data[at + i]);
    return value;
}

// Where the data block after a TZif header ends, its times timeSize bytes.
std::size_t blockEnd(const std::string& data, std::size_t header, std::size_t timeSize)
{
    const auto count = [&](std::size_t field) { return countAt(data, header + field); };
    return header + 44 + count(32) * (timeSize + 1) + count(36) * 6 + count(40) +
           count(28) * (timeSize + 4) + count(24) + count(20);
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
    const auto count = [&](std::size_t at) { return countAt(whole, at); };
    const std::size_t second = blockEnd(whole, 0, 4);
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

// Whole zone data without a rule for the times after its table, where
// glibc keeps the last transition's offset: the 32-bit data alone, as
// version 1 (whose version is "\0"), and the whole data with an empty rule.
std::vector<std::string> rulelessCopies(const std::filesystem::path& folder,
                                        const std::string& zone)
{
    const std::string whole = zoneFile(zone);
    const std::size_t second = blockEnd(whole, 0, 4);
    std::string version1 = whole.substr(0, second);
    version1[4] = '\0';
    return {writtenFile(folder, "version1", version1),
            writtenFile(folder, "norule", whole.substr(0, blockEnd(whole, second, 8)) + "\n\n")};
}

class StaticZone : public testing::TestWithParam<StaticBuild> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT("faketime");
        SKIP_WITHOUT_STATIC_BUILDS();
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
        SKIP_WITHOUT_STATIC_BUILDS();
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

// Whole zone files without a rule after their table, read in it and past
// it: 2040-07-01 02:20 UTC is the 30th in New York, where the file's last
// transition, in 2037, is to standard time.
TEST_P(StaticZone, AnswersAsTheGlibcBuildDoesOnZoneFilesWithoutARule)
{
    ScratchFolder files;
    std::vector<std::string> inputs;
    for (const ZoneSource& source : zoneSources) {
        const std::filesystem::path folder = files.path() / source.zone;
        std::filesystem::create_directories(folder);
        for (const std::string& file : rulelessCopies(folder, source.zone))
            inputs.push_back(file);
    }
    for (const bool asLocaltime : {false, true})
        expectTheGlibcAnswers(GetParam(), inputs,
                              {christmasEveInNewYork, june16InThePacific, 2224722000}, asLocaltime);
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

class EveryBuild : public testing::TestWithParam<LinuxBuild> {
protected:
    void SetUp() override { SKIP_WITHOUT("faketime"); }
};

// A zone file that is not a regular file is one that is not there, for
// every build: none of them waits on a FIFO, nor reads a device.
TEST_P(EveryBuild, TakesAZoneThatIsNotARegularFileForAMissingOne)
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
        runEachZone(GetParam().command, zones, christmasEveInNewYork, files.path(), "",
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
INSTANTIATE_TEST_SUITE_P(On, EveryBuild, testing::ValuesIn(linuxBuilds), nameOfLinuxBuild);
INSTANTIATE_TEST_SUITE_P(Static, EveryBuild, testing::ValuesIn(staticLinuxBuilds),
                         nameOfLinuxBuild);

} // namespace
