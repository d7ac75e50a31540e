// SPDX-License-Identifier: MIT
// Local time against glibc's, which shares no code with quendal's: the zone
// reader at every transition that zdump lists for every zone of the system,
// and every Linux build, run as a user runs it, against date on a table of
// zones, rules and damaged files, from TZ and from /etc/localtime. And no
// build waits on a zone that is not a regular file, opens one twice, or
// needs /proc.

#include "build_facts.h"
#include "faketime.h"
#include "files.h"
#include "linux_builds.h"
#include "process.h"
#include "report_text.h"
#include "scratch.h"
#include "text.h"
#include "tools.h"
#include "zone.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path zoneFolder = "/usr/share/zoneinfo";

// The moments that the tests tell local time at: each an hour or more from
// midnight in the zones that it tells apart, as a run takes seconds.
const long long moments[] = {
    1798165200, // 2026-12-25 02:20 UTC: the 24th in New York
    1781536800, // 2026-06-15 15:20 UTC: the 16th at Lord Howe Island and Kiritimati
    1773980400, // 2026-03-20 04:20 UTC: the 20th in New York's summer time, the 19th in its winter
    1774742410, // 2026-03-29 00:00:10 UTC: still the 28th in a zone that counts 27 leap seconds
    1325232000, // 2011-12-30 08:00 UTC: the 29th in Apia, which skipped the 30th
    4117003200, // 2100-06-17 12:00 UTC: past every table
    -616075200, // 1950-06-24 12:00 UTC
};

// ---- The reader against zdump.

// The zones of the system, grouped by their folder (right/'s by the folder
// under it), so that the groups run side by side: each a file of TZif data,
// its links and posix/, which repeats the others, left out.
std::map<std::string, std::vector<std::string>> systemZoneGroups()
{
    std::map<std::string, std::vector<std::string>> groups;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(zoneFolder, error);
         entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const std::string name = fs::relative(entry->path(), zoneFolder).string();
        if (name == "posix" && entry->is_directory())
            entry.disable_recursion_pending();
        if (entry->is_symlink() || !entry->is_regular_file() ||
            readFile(entry->path().string()).substr(0, 4) != "TZif")
            continue;
        const bool right = name.rfind("right/", 0) == 0;
        const std::size_t folderEnd = name.find('/', right ? 6 : 0);
        groups[folderEnd != std::string::npos ? name.substr(0, folderEnd)
               : right                        ? "right"
                                              : "top"]
            .push_back(name);
    }
    return groups;
}

const std::map<std::string, std::vector<std::string>> zoneGroups = systemZoneGroups();

std::vector<std::string> zoneGroupNames()
{
    std::vector<std::string> names;
    for (const auto& [name, zones] : zoneGroups)
        names.push_back(name);
    return names;
}

// Seconds since 1970 of a broken-down time counted as if every day had
// 86400 seconds: a leap second's 60 is its minute's last second.
std::int64_t plainSeconds(const std::tm& time)
{
    using namespace std::chrono;
    const sys_days day = year{time.tm_year + 1900} / (time.tm_mon + 1) / time.tm_mday;
    return day.time_since_epoch().count() * std::int64_t{86400} + time.tm_hour * 3600 +
           time.tm_min * 60 + std::min(time.tm_sec, 59);
}

TEST(SystemZones, AreThere)
{
    EXPECT_FALSE(zoneGroups.empty())
        << "no zone data in " << zoneFolder << ": apt-get install " << packagesOf("zdump");
}

class SystemZones : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { SKIP_WITHOUT("zdump"); }
};

// The reader's local time at an instant, against glibc's with the zone in
// force; the lines of the first ten that differ.
class AgainstGlibc {
public:
    void use(const std::string& name)
    {
        data = readFile((zoneFolder / name).string());
        zone = Zone::ofData({reinterpret_cast<const unsigned char*>(data.data()), data.size()});
        setenv("TZ", name.c_str(), 1);
        tzset();
    }

    // Where glibc's local time is given, as zdump writes it; else glibc's own.
    void check(std::int64_t instant, const std::string& what, const std::tm* given = nullptr)
    {
        std::tm local{};
        const std::time_t time = instant;
        if (given == nullptr && localtime_r(&time, &local) == nullptr)
            return;
        const std::int64_t off =
            instant + zone.offsetAt(instant) - plainSeconds(given != nullptr ? *given : local);
        if (off != 0 && ++wrong <= 10)
            ADD_FAILURE() << what << ": the reader's local time is " << off << " s off";
        ++checked;
    }

    int checked = 0;
    int wrong = 0;

private:
    std::string data;
    Zone zone;
};

// Instants past every zone's table at which the reader is held to glibc
// beside the tests' moments: past unsigned 32-bit time, and in the year
// 10000.
const long long farMoments[] = {4294967296 + 43200, 253402344000};

// Holds the reader to zdump at each transition of these zones in a span of
// years ("1800,2100": from 1800 to the end of 2099), and to glibc at the
// moments of the tests and those far ones where asked, for the zones that
// have no transitions too. zdump lists each transition, and the second
// before it, as glibc tells them: the instant in UT (leap seconds counted,
// in a right/ zone) and its local time. The instant comes back from glibc's
// own timegm with the zone in force; the reader's local time at it must be
// zdump's.
void expectZdumpsTimes(AgainstGlibc& reader, const std::vector<std::string>& zones,
                       const std::string& years, bool atMoments)
{
    const Outcome dump =
        run(joined({"env", "TZDIR=" + zoneFolder.string(), "zdump", "-v", "-c", years}, zones));
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::string current;
    // "Europe/Riga  Mon Apr 15 00:23:26 1918 UT = Mon Apr 15 03:00:00 1918 LST isdst=1 ..."
    for (const std::string& line : linesOf(dump.out)) {
        const std::size_t nameEnd = line.find(' ');
        const std::size_t universalStart = line.find_first_not_of(' ', nameEnd);
        const std::size_t equals = line.find(" UT = ");
        if (const std::string name = line.substr(0, nameEnd); name != current) {
            current = name;
            reader.use(name);
            if (atMoments) {
                for (const long long moment : moments)
                    reader.check(moment, name + " at " + std::to_string(moment));
                for (const long long moment : farMoments)
                    reader.check(moment, name + " at " + std::to_string(moment));
            }
        }
        if (equals == std::string::npos)
            continue; // a line of the edges of time, which says NULL
        std::tm universal{};
        std::tm local{};
        const char* format = "%a %b %e %H:%M:%S %Y";
        if (strptime(line.substr(universalStart, equals - universalStart).c_str(), format,
                     &universal) == nullptr ||
            strptime(line.substr(equals + 6).c_str(), format, &local) == nullptr) {
            ADD_FAILURE() << "zdump wrote " << line;
            continue;
        }
        reader.check(timegm(&universal), line, &local);
    }
}

// Each zone from 1800, before any zone's first transition (the earliest is
// in 1834), up to 2100, decades past every table; then on to 2500, as far as
// zdump goes by itself, one zone of each rule that the group's zones keep
// past their tables (their file's last line), which all of them give alike
// there; right/'s zones have none, and keep their last type. zdump takes a
// second or so a zone for each century of a rule.
TEST_P(SystemZones, GiveZdumpsLocalTimeAtEachTransition)
{
    const std::vector<std::string>& zones = zoneGroups.at(GetParam());
    AgainstGlibc reader;
    expectZdumpsTimes(reader, zones, "1800,2100", true);
    EXPECT_GE(reader.checked, static_cast<int>(zones.size() * std::size(moments)));
    std::map<std::string, std::string> zoneOfRule;
    for (const std::string& zone : zones) {
        const std::string data = readFile((zoneFolder / zone).string());
        zoneOfRule.emplace(data.substr(data.rfind('\n', data.size() - 2) + 1), zone);
    }
    std::vector<std::string> ruled;
    for (const auto& [rule, zone] : zoneOfRule)
        ruled.push_back(zone);
    expectZdumpsTimes(reader, ruled, "2100,2500", false);
    EXPECT_EQ(reader.wrong, 0) << "of " << reader.checked;
}

INSTANTIATE_TEST_SUITE_P(In, SystemZones, testing::ValuesIn(zoneGroupNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '/' || c == '-')
                                     c = '_';
                             return name;
                         });

// ---- Every build against date.

// How quendal meets its zone, and how date is told the same: TZ ("-" for
// none, where /etc/localtime is localtime), and TZDIR where it is set.
struct ZoneRow {
    std::string tz;
    std::string tzdir;     // "" for none, "=" for an empty one
    std::string localtime; // for TZ unset: what /etc/localtime is, "" for nothing
    std::string dateTz;    // the TZ that date tells the right day with
};

// Files that the rows name, in a folder of the test's: copies of New York's
// file damaged or grown, files that are not regular, and zone folders with
// posixrules of their own, as a FIFO, and without one.
struct ZoneFixtures {
    ScratchFolder scratch;
    std::string at(const std::string& name) const { return (scratch.path() / name).string(); }

    ZoneFixtures()
    {
        const std::string newYork = readFile((zoneFolder / "America/New_York").string());
        std::string version5 = newYork;
        version5[4] = '5';
        writeFile(at("version5"), version5);
        writeFile(at("grown"), newYork + std::string(65536, '\0'));
        writeFile(at("mebibyte"), newYork + std::string((1 << 20) - newYork.size(), '\0'));
        writeFile(at("overMebibyte"), newYork + std::string((1 << 20) + 1 - newYork.size(), '\0'));
        writeFile(at("cutInData"), newYork.substr(0, newYork.size() - 100));
        writeFile(at("cutInFooter"), newYork.substr(0, newYork.size() - 5));
        mkfifo(at("fifo").c_str(), 0600);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        at("socket").copy(address.sun_path, sizeof address.sun_path - 1);
        const int socketFile = socket(AF_UNIX, SOCK_STREAM, 0);
        bind(socketFile, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        close(socketFile);
        fs::create_directories(at("folder"));
        // posixrules whose rule has dates of its own, a FIFO, and none.
        const std::string utc = readFile((zoneFolder / "Etc/UTC").string());
        fs::create_directories(at("rules"));
        writeFile(at("rules/posixrules"),
                  utc.substr(0, utc.size() - 5) + "XXX0YYY,M4.1.0/5,M9.5.0/7\n");
        fs::copy_file(zoneFolder / "Pacific/Kiritimati", at("rules/Kiritimati"));
        fs::create_directories(at("fifoRules"));
        mkfifo(at("fifoRules/posixrules").c_str(), 0600);
        fs::create_directories(at("noRules"));
        // A zone folder whose file of a rule's name cannot be opened, and
        // one that cannot be searched.
        fs::create_directories(at("loops"));
        fs::create_symlink(at("loops/XXX5YYY,M3.2.0,M11.1.0"), at("loops/XXX5YYY,M3.2.0,M11.1.0"));
        fs::create_symlink(at("loopingFolder"), at("loopingFolder"));
        // One type in use, 5 h east, and one unused, 26 h east, beyond what
        // RFC 9636 advises; version 2, the 32-bit block as the 64-bit one.
        std::string far = "TZif2" + std::string(15, '\0') + std::string(16, '\0') +
                          std::string("\0\0\0\2\0\0\0\4", 8) +
                          std::string("\0\0\x46\x50\0\0\0\1\x6d\xa0\0\0XXX\0", 16);
        writeFile(at("farOffset"), far + far + "\n\n");
        // Bytes after the footer's end.
        writeFile(at("afterFooter"), newYork + "EST5");
        // A zone folder in which the name of a rule is a file that is no
        // zone, or no regular file.
        for (const char* folder : {"cut", "text", "folder", "fifo"})
            fs::create_directories(at("ruleNames/") + folder);
        writeFile(at("ruleNames/cut/EST5EDT"), newYork.substr(0, newYork.size() - 100));
        writeFile(at("ruleNames/text/EST5EDT"), "EST5EDT\n");
        fs::create_directories(at("ruleNames/folder/EST5EDT"));
        mkfifo(at("ruleNames/fifo/EST5EDT").c_str(), 0600);
        // A zone folder whose file's path is as long as a path may be,
        // PATH_MAX less its NUL.
        const std::size_t folderLength = PATH_MAX - 1 - std::string("/Kiritimati").size();
        std::string deep = at("deep");
        while (deep.size() < folderLength) {
            const std::size_t left = folderLength - deep.size();
            std::size_t part = std::min<std::size_t>(200, left - 1);
            if (left - 1 - part == 1)
                --part; // never a last part of a slash alone
            deep += "/" + std::string(part, 'd');
        }
        longestFolder = deep;
        fs::create_directories(longestFolder);
        fs::copy_file(zoneFolder / "Pacific/Kiritimati", longestFolder + "/Kiritimati");
    }

    std::string longestFolder; // whose "/Kiritimati" is PATH_MAX - 1 long

    std::vector<ZoneRow> rows() const
    {
        std::vector<ZoneRow> rows;
        const auto zone = [&](const std::string& tz, const std::string& dateTz = "") {
            rows.push_back({tz, "", "", dateTz.empty() ? tz : dateTz});
        };
        // Zones by name, path and after a colon; empty and unknown ones.
        for (const char* name :
             {"America/New_York", "Australia/Lord_Howe", "Pacific/Kiritimati", "Pacific/Apia",
              "Africa/Casablanca", "Antarctica/Troll", "Europe/Dublin", "America/St_Johns",
              ":Europe/Berlin", "/usr/share/zoneinfo/Asia/Kathmandu", "right/America/New_York",
              "right/Pacific/Kiritimati", "right/UTC"})
            zone(name);
        zone("", "UTC0");
        zone(":", "UTC0");
        zone("Nowhere/Unknown", "UTC0");
        // Rules, at their limits; rules POSIX has not, UTC.
        for (const char* rule :
             {"EST5EDT,M3.2.0,M11.1.0", "<+1345>-13:45<+1445>,M9.5.0/2:45,M4.1.0/3:45", "UTC+13",
              "<+14>-14", "XXX-24", "EST5EDT4,0/0,J365/25", "ABC5DEF",
              // Changes that come in the other order in some years.
              "AAA3:30BBB0,M2.5.0/2,M2.5.1/24", "AAA5<-02>-2,J60,60/2"})
            zone(rule);
        // Summer time that ends as it starts: no change, and so summer time
        // for good, as the tz project's reader has it; glibc keeps standard.
        zone("EST5EDT,J1/0,0/1", "EDT4");
        for (const char* rule : {"EST5EDT,M3.5.7,M10.5.0", "EST5EDT,M3.2.8,M11.1.0",
                                 "EST5EDT,M13.1.0,M11.1.0", "XXX-25"})
            zone(rule, "UTC0");
        // Files: a later version, larger ones, cut ones, and what is no file.
        zone(at("version5"));
        zone(at("grown"), "America/New_York");
        zone(at("mebibyte"), "America/New_York");
        zone(at("overMebibyte"), "UTC0");
        zone(at("cutInData"), "UTC0");
        zone(at("cutInFooter"), "America/New_York");
        zone(at("farOffset"));
        zone(at("afterFooter"));
        for (const std::string& none : {at("fifo"), at("socket"), at("folder"),
                                        std::string("/dev/null"), std::string("/dev/zero")})
            zone(none, "UTC0");
        // Summer time without dates, from a zone folder's posixrules.
        rows.push_back({"ABC5DEF", at("rules"), "", "ABC5DEF,M4.1.0/5,M9.5.0/7"});
        rows.push_back({"ABC5DEF", at("fifoRules"), "", "ABC5DEF,M3.2.0,M11.1.0"});
        rows.push_back({"ABC5DEF", at("noRules"), "", "ABC5DEF,M3.2.0,M11.1.0"});
        rows.push_back({"Kiritimati", at("rules"), "", "Pacific/Kiritimati"});
        rows.push_back({"Pacific/Kiritimati", at("rules"), "", "UTC0"});
        // A name is a rule where no file of it can be opened: none that can
        // be, none that is there, none in a folder too long for a path.
        for (const std::string& folder :
             {at("loops"), at("loopingFolder"), at("noRules"), "/" + std::string(4094, 'x')})
            rows.push_back({"XXX5YYY,M3.2.0,M11.1.0", folder, "", "XXX5YYY,M3.2.0,M11.1.0"});
        // An empty TZDIR, which is the system's folder; and the longest path
        // that a zone's may be.
        rows.push_back({"America/New_York", "=", "", "America/New_York"});
        rows.push_back({"Kiritimati", longestFolder, "", "Pacific/Kiritimati"});
        // A name is a rule where its file is no zone, or no regular file.
        for (const char* folder : {"cut", "text", "folder", "fifo"})
            rows.push_back({"EST5EDT", at("ruleNames/") + folder, "", "EST5EDT,M3.2.0,M11.1.0"});
        // TZ unset: /etc/localtime.
        for (const std::string& localtime :
             {(zoneFolder / "Pacific/Chatham").string(), (zoneFolder / "right/UTC").string(),
              at("cutInData"), at("fifo")})
            rows.push_back(
                {"-", "", localtime,
                 localtime == at("cutInData") || localtime == at("fifo") ? "UTC0" : localtime});
        rows.push_back({"-", "", "", "UTC0"});
        return rows;
    }
};

std::string describe(const ZoneRow& row)
{
    if (row.tz == "-")
        return "/etc/localtime -> " + (row.localtime.empty() ? "nothing" : row.localtime);
    return "TZ=" + row.tz + (row.tzdir.empty() ? "" : " TZDIR=" + row.tzdir);
}

// The lines of a table, one a row, for the shell: TZ, TZDIR and the
// localtime, a unit separator between them, which no path holds.
std::string tableOf(const std::vector<ZoneRow>& rows)
{
    std::string table;
    for (const ZoneRow& row : rows)
        table += row.tz + "\037" + row.tzdir + "\037" + row.localtime + "\n";
    return table;
}

// Runs a command once for each row of a table, under faketime at a moment,
// each within a time limit so that a run that hangs fails its row: what each
// wrote, and its status. The command takes its /etc/localtime from root.
std::vector<Outcome> runEachRow(const std::vector<std::string>& command, const std::string& table,
                                long long moment, const fs::path& root)
{
    const std::string eachRow = R"(
table=$1 root=$2
shift 2
while IFS=$(printf '\037') read -r tz tzdir localtime; do
    folder=
    [ -z "$tzdir" ] || folder="TZDIR=$tzdir"
    [ "$tzdir" != = ] || folder="TZDIR="
    rm -f "$root/etc/localtime"
    [ -z "$localtime" ] || ln -s "$localtime" "$root/etc/localtime"
    if [ "$tz" = - ]; then
        env -u TZ ${folder:+"$folder"} timeout -s KILL 10 "$@" </dev/null
    else
        env TZ="$tz" ${folder:+"$folder"} timeout -s KILL 10 "$@" </dev/null
    fi
    printf '\036%d\n' $?
done <"$table"
)";
    const fs::path list = root / ("table-" + std::to_string(moment));
    writeFile(list, table);
    const Outcome outcome = run(underFakeTime(
        offsetTo(moment),
        joined({"sh", "-c", eachRow, "sh", list.string(), root.string()}, command), "", 1800));
    std::vector<Outcome> runs;
    std::size_t at = 0;
    for (std::size_t end; (end = outcome.out.find('\036', at)) != std::string::npos;) {
        const std::size_t line = outcome.out.find('\n', end);
        runs.push_back({outcome.out.substr(at, end - at), "",
                        std::stoi(outcome.out.substr(end + 1, line - end - 1))});
        at = line + 1;
    }
    EXPECT_EQ(runs.size(), static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')))
        << outcome.err;
    return runs;
}

// What quendal is to write at each row and moment, date's day of it, and
// its status.
std::vector<Outcome> expectedRuns(const std::vector<ZoneRow>& rows, long long moment)
{
    std::string table;
    for (const ZoneRow& row : rows)
        table += row.dateTz + "\n";
    const Outcome dates =
        run({"sh", "-c",
             "while IFS= read -r tz; do TZ=$tz date -d @\"$1\" '+%a  %-m/%-d/%Y %w'; done <<EOF\n" +
                 table + "EOF",
             "sh", std::to_string(moment)});
    std::vector<Outcome> runs;
    for (const std::string& line : linesOf(dates.out)) {
        const int number = line.back() - '0';
        runs.push_back({reportOf(line.substr(0, line.size() - 2), number), "", number});
    }
    EXPECT_EQ(runs.size(), rows.size()) << dates.err;
    runs.resize(rows.size());
    return runs;
}

// The build's words, run by qemu-user with a root of the test's, whose
// etc/localtime the rows set and whose other entries are those of the
// build's own root, if it has one. This CPU's build is run by this CPU's
// qemu-user, which must keep faketime's library, which qemu-user itself
// takes its clock from, out of the program.
std::vector<std::string> rootedCommand(std::vector<std::string> command, const fs::path& root)
{
    if (command.front().rfind("qemu-", 0) != 0)
        command.insert(command.begin(), {"qemu-" NATIVE_MACHINE, "-U", "LD_PRELOAD"});
    const auto folder = std::find(command.begin(), command.end(), "-L");
    if (folder == command.end()) {
        command.insert(command.begin() + 1, {"-L", root.string()});
        return command;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(*(folder + 1)))
        if (entry.path().filename() != "etc")
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    *(folder + 1) = root.string();
    return command;
}

// The zones that the tables name, where they are missing, fail the test,
// which would otherwise hold every build and date to UTC alike.
void expectSystemZones()
{
    for (const char* zone : {"America/New_York", "Pacific/Kiritimati", "right/UTC"})
        ASSERT_TRUE(fs::is_regular_file(zoneFolder / zone))
            << "no zone " << zone << " in " << zoneFolder << ": apt-get install "
            << packagesOf("zdump");
}

class EveryBuild : public testing::TestWithParam<LinuxBuild> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT("faketime");
        expectSystemZones();
    }
};

TEST_P(EveryBuild, TellsDatesDayOfEveryZoneAndUtcOfWhatIsNone)
{
    const ZoneFixtures fixtures;
    const std::vector<ZoneRow> rows = fixtures.rows();
    ScratchFolder root;
    fs::create_directories(root.path() / "etc");
    const std::vector<std::string> command = rootedCommand(GetParam().command, root.path());
    int shown = 0;
    for (const long long moment : moments) {
        const std::vector<Outcome> expected = expectedRuns(rows, moment);
        const std::vector<Outcome> got = runEachRow(command, tableOf(rows), moment, root.path());
        for (std::size_t i = 0; i < rows.size() && i < got.size(); ++i)
            if ((got[i].out != expected[i].out || got[i].status != expected[i].status) &&
                ++shown <= 10)
                ADD_FAILURE() << describe(rows[i]) << " at " << moment << ": status "
                              << got[i].status << ", wrote\n"
                              << got[i].out << "where date says\n"
                              << expected[i].out;
    }
    EXPECT_EQ(shown, 0) << "runs that differ";
}

// The zone's file is opened once and read from there: its bytes are the
// bytes checked. The builds that run here without qemu-user, which opens
// files of its own.
TEST(NativeBuilds, OpenTheZoneFileOnce)
{
    SKIP_WITHOUT("strace");
    expectSystemZones();
    std::vector<std::string> programs = {quendalUnderTest()};
    if (!staticBuilds.empty())
        programs.push_back(staticBuilds.front().command.back());
    for (const std::string& program : programs) {
        const ScratchFolder scratch;
        const std::string trace = (scratch.path() / "trace").string();
        const Outcome outcome =
            run({"env", "TZ=America/New_York", "strace", "-f", "-o", trace, program});
        const std::string calls = readFile(trace);
        std::size_t opens = 0;
        for (const std::string& call : linesOf(calls))
            opens += contains(call, "America/New_York\"") && contains(call, "open");
        EXPECT_EQ(opens, 1u) << program << ":\n" << calls;
        EXPECT_TRUE(outcome.status >= 0 && outcome.status <= 6) << program << outcome.err;
    }
}

// posixrules is read for a rule whose summer time has no dates, and for
// nothing else: not for a rule with dates, a rule without summer time, a
// name that is neither a rule nor a file, nor a zone's file.
TEST(NativeBuilds, ReadPosixrulesOnlyForARuleWithoutDates)
{
    SKIP_WITHOUT("strace");
    expectSystemZones();
    const std::pair<const char*, std::size_t> cases[] = {
        {"ABC5DEF", 1},         {"EST5EDT,M3.2.0,M11.1.0", 0}, {"ABC5", 0},
        {"Nowhere/Unknown", 0}, {"America/New_York", 0},
    };
    for (const auto& [tz, opens] : cases) {
        const ScratchFolder scratch;
        const std::string trace = (scratch.path() / "trace").string();
        const Outcome outcome =
            run({"env", "TZ=" + std::string(tz), "strace", "-f", "-o", trace, quendalUnderTest()});
        const std::string calls = readFile(trace);
        std::size_t found = 0;
        for (const std::string& call : linesOf(calls))
            found += contains(call, "posixrules\"") && contains(call, "open");
        EXPECT_EQ(found, opens) << tz << ":\n" << calls;
        EXPECT_TRUE(outcome.status >= 0 && outcome.status <= 6) << tz << outcome.err;
    }
}

// A zone that counts leap seconds and has a rule after its table, as zic
// writes one from the leap-second list less its expiry (with one, zic
// writes no rule): the rule tells UT, so each of its changes comes once the
// instant less the leap seconds reaches it, as the tz project's reader has
// it. glibc asks the rule of the instant itself, 27 s before.
TEST(ZicFiles, ChangeByTheirRuleInUtWhereTheyCountLeapSeconds)
{
    SKIP_WITHOUT("zic");
    expectSystemZones();
    const ScratchFolder scratch;
    const fs::path folder = scratch.path();
    writeFile(folder / "zones", "Rule X 2000 max - Mar Sun>=8 2:00 1:00 D\n"
                                "Rule X 2000 max - Nov Sun>=1 2:00 0 S\n"
                                "Zone Test/Leaping -5:00 X E%sT\n");
    std::string leaps;
    for (const std::string& line : linesOf(readFile((zoneFolder / "leapseconds").string())))
        if (!contains(line, "xpires"))
            leaps += line + "\n";
    ASSERT_TRUE(contains(leaps, "Leap")) << "no leap seconds in " << zoneFolder / "leapseconds";
    writeFile(folder / "leaps", leaps);
    const Outcome made = run({"zic", "-b", "slim", "-L", (folder / "leaps").string(), "-d",
                              (folder / "out").string(), (folder / "zones").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string data = readFile((folder / "out/Test/Leaping").string());
    ASSERT_TRUE(data.ends_with("\nEST5EDT,M3.2.0,M11.1.0\n")) << "zic wrote no rule";
    const Zone zone =
        Zone::ofData({reinterpret_cast<const unsigned char*>(data.data()), data.size()});
    ASSERT_EQ(zone.fault(), ZoneFault::none);
    const long long march10 = 1899356400;   // 2030-03-10 07:00 UTC, 02:00 EST
    const long long november3 = 1919916000; // 2030-11-03 06:00 UTC, 02:00 EDT
    EXPECT_EQ(zone.offsetAt(march10 + 26), -5 * 3600 - 27);
    EXPECT_EQ(zone.offsetAt(march10 + 27), -4 * 3600 - 27);
    EXPECT_EQ(zone.offsetAt(november3 + 26), -4 * 3600 - 27);
    EXPECT_EQ(zone.offsetAt(november3 + 27), -5 * 3600 - 27);
}

// Zone data that come through a pipe are none, however whole: quendal reads
// nothing that is not a regular file.
TEST_P(EveryBuild, TakesAPipeOfZoneDataForNone)
{
    const std::string feeding = "cat /usr/share/zoneinfo/America/New_York | exec \"$@\"";
    const Outcome outcome =
        run(underFakeTime(offsetTo(moments[0]),
                          joined({"sh", "-c", feeding, "sh"}, GetParam().command), "/dev/stdin"));
    EXPECT_EQ(outcome.out, reportOf("Fri  12/25/2026", 5)) << outcome.err;
}

// Where /proc is empty, in a small container or a chroot, every build tells
// its zone as anywhere else: Kiritimati's day, at UTC+14, from a zone whose
// file has no rule after its table.
TEST_P(EveryBuild, TellsItsZoneWithoutProc)
{
    SKIP_WITHOUT("unshare");
    const std::vector<std::string> quendal = GetParam().command;
    // A mount namespace of its own; a user's own too, where it is not root.
    const Outcome outcome = run(withMountsOfItsOwn(
        {"/proc"},
        joined({"sh", "-c", "mount -t tmpfs none /proc && exec \"$@\"", "sh"},
               underFakeTime(offsetTo(moments[1]), quendal, "right/Pacific/Kiritimati"))));
    if (contains(outcome.err, "unshare failed"))
        GTEST_SKIP() << "no mount namespace here: " << outcome.err;
    EXPECT_EQ(outcome.out, reportOf("Tue  6/16/2026", 2)) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(On, EveryBuild, testing::ValuesIn(linuxBuilds), nameOfLinuxBuild);
INSTANTIATE_TEST_SUITE_P(Static, EveryBuild, testing::ValuesIn(staticLinuxBuilds),
                         nameOfLinuxBuild);

} // namespace
