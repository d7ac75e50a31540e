// SPDX-License-Identifier: MIT
// The build as a newcomer meets it: configured with the README's own lines,
// with a compiler or GoogleTest missing, and from the source tarball in a
// folder outside git.

#include "build_tree.h"
#include "documents.h"
#include "files.h"
#include "git_fixture.h"
#include "linux_builds.h"
#include "packages.h"
#include "report_text.h"
#include "text.h"
#include "tools.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iomanip>
#include <iterator>
#include <map>
#include <pwd.h>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The CPUs that have a toolchain file, by name, in order.
std::vector<std::string> knownCpus()
{
    return wordsOf(KNOWN_LINUX_CPUS);
}

// A cross build of this tree, the first unless named; skips the test where
// there is none.
#define CROSS_BUILD(variable, which)                                                               \
    if (linuxBuilds.size() <= (which))                                                             \
        GTEST_SKIP() << "fewer cross builds than the test needs: install their compilers";         \
    const std::string variable = linuxBuilds[which].cpu

TEST_F(Build, NamesEachCpuOnceHoweverTheListIsWritten)
{
    const std::vector<std::string> known = knownCpus();
    ASSERT_GE(known.size(), 2U);
    const std::string& a = known[0];
    const std::string& b = known[1]; // after a in order
    const std::pair<std::string, std::vector<std::string>> lists[] = {
        {a + " " + a, {a}}, {a + "  " + b, {a, b}},          {" " + a, {a}},
        {a + ";", {a}},     {b + ";" + a + " " + b, {a, b}},
    };
    for (const auto& [list, cpus] : lists) {
        const fs::path tree = folder / "tree";
        const Outcome configured = run(configureCommand(
            SOURCE_DIR, tree.string(), {"-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS=" + list}));
        EXPECT_EQ(configured.status, 0) << '"' << list << "\": " << configured.err;
        EXPECT_EQ(crossBuildsOf(tree), cpus) << '"' << list << '"';
        fs::remove_all(tree);
    }
}

TEST_F(Build, LeavesNothingOfACpuNoLongerAskedFor)
{
    const fs::path tree = folder / "tree";
    const auto configure = [&](const std::string& cpus) {
        return run(configureCommand(SOURCE_DIR, tree.string(),
                                    {"-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS=" + cpus}))
            .status;
    };
    CROSS_BUILD(kept, 1);
    CROSS_BUILD(dropped, 2);
    ASSERT_EQ(configure(kept + " " + dropped), 0);
    const Outcome built =
        run({CMAKE_COMMAND, "--build", tree.string(), "--target", "quendal_" + dropped});
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const fs::path droppedTree = tree / ("linux-" + dropped);
    ASSERT_TRUE(fs::exists(droppedTree / ("quendal_" + version + "_" + dropped + ".deb")));

    ASSERT_EQ(configure(kept), 0);
    EXPECT_FALSE(fs::exists(droppedTree)) << "its tree and packages are still there";
    EXPECT_FALSE(fs::exists(tree / ("quendal_" + dropped + "-prefix")));
}

TEST_F(Build, LeavesNothingOfACpuWhoseToolchainFileIsGone)
{
    // Every CPU asked for, as by default, one of them built; then its
    // toolchain file deleted, as a contributor takes a CPU out. In a tree
    // whose name a pattern would match another's by.
    CROSS_BUILD(gone, 1);
    const fs::path sources = folder / "sources";
    const fs::path tree = folder / "tree*";
    ASSERT_TRUE(copySources(sources.string()));
    const auto configure = [&] {
        return run(configureCommand(sources.string(), tree.string(), {"-DBUILD_TESTING=OFF"}));
    };
    ASSERT_EQ(configure().status, 0);
    const Outcome built =
        run({CMAKE_COMMAND, "--build", tree.string(), "--target", "quendal_" + gone});
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const fs::path goneTree = tree / ("linux-" + gone);
    ASSERT_TRUE(fs::exists(goneTree / ("quendal_" + version + "_" + gone + ".deb")));
    // Folders of the user's, beside the cross builds' own, named as theirs
    // are: one with a file, empty ones, and a build of quendal of the
    // user's own; and another tree's build for that CPU.
    fs::create_directories(tree / "linux-notes");
    std::ofstream(tree / "linux-notes/notes.txt") << "mine\n";
    const std::vector<fs::path> mine = {tree / "linux-empty", tree / "quendal_mine-prefix",
                                        tree / "linux-debug"};
    for (const fs::path& folder : mine)
        fs::create_directories(folder);
    std::ofstream(tree / "linux-debug/CMakeCache.txt") << "CMAKE_PROJECT_NAME:STATIC=quendal\n";
    const fs::path otherTree = folder / "tree-other" / ("linux-" + gone);
    fs::create_directories(otherTree);
    fs::copy_file(goneTree / "CMakeCache.txt", otherTree / "CMakeCache.txt");

    fs::remove(sources / "cmake/toolchains" / ("linux-" + gone + ".cmake"));
    const Outcome configured = configure();
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    EXPECT_FALSE(fs::exists(goneTree)) << "its tree and packages are still there";
    EXPECT_FALSE(fs::exists(tree / ("quendal_" + gone + "-prefix")));
    EXPECT_EQ(readFile(tree / "linux-notes/notes.txt"), "mine\n");
    for (const fs::path& folder : mine)
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_TRUE(fs::exists(tree / "linux-debug/CMakeCache.txt"));
    EXPECT_TRUE(fs::exists(otherTree / "CMakeCache.txt"));
}

TEST_F(Build, NamesACpuItDoesNotKnow)
{
    const std::string known = KNOWN_LINUX_CPUS;
    const Outcome configured =
        run({CMAKE_COMMAND, "-S", SOURCE_DIR, "-B", (folder / "t").string(), "-DBUILD_TESTING=OFF",
             "-DQUENDAL_LINUX_CPUS=" + knownCpus().front() + " vax"});
    EXPECT_NE(configured.status, 0);
    const std::string said = std::regex_replace(configured.err, std::regex("\\s+"), " ");
    EXPECT_TRUE(contains(said, "'vax'")) << said;
    EXPECT_TRUE(contains(said, "the CPUs it knows are: " + known)) << said;
}

// Which of the DOS and Windows compilers a build finds, what it says of the
// zips, and which zips it makes.
struct ZipCase {
    const char* name;
    std::vector<std::string> compilers; // the cache entries that name them
    const char* said;
    std::vector<std::string> zips;
};

const std::string dosCompiler = "-DDOS_CXX=/usr/bin/i686-linux-gnu-g++";
const std::string windowsCompilers[] = {"-DWINDOWS_CXX=/usr/bin/x86_64-w64-mingw32-g++",
                                        "-DWINDOWS32_CXX=/usr/bin/i686-w64-mingw32-g++"};
const ZipCase zipCases[] = {
    {"Neither", {}, "-dos-windows.zip and quendal.zip are not made: quendal.com is not built", {}},
    {"DosAlone",
     {dosCompiler},
     "-dos-windows.zip is not made: a quendal.exe is not built",
     {"quendal.zip"}},
    {"DosAndOneWindows",
     {dosCompiler, windowsCompilers[0]},
     "-dos-windows.zip is not made: a quendal.exe is not built",
     {"quendal.zip"}},
    {"WindowsAlone",
     {windowsCompilers[0], windowsCompilers[1]},
     "-dos-windows.zip and quendal.zip are not made: quendal.com is not built",
     {}},
};

void PrintTo(const ZipCase& zipCase, std::ostream* out)
{
    *out << zipCase.name;
}

class ZipsOfABuild : public Build, public testing::WithParamInterface<ZipCase> {};

TEST_P(ZipsOfABuild, HoldBothTheirProgramsOrAreNotMade)
{
    const fs::path tree = folder / "t";
    std::vector<std::string> command = withoutCompilers(tree, {"-DQUENDAL_LINUX_CPUS="});
    command.insert(command.end(), GetParam().compilers.begin(), GetParam().compilers.end());
    const Outcome configured = run(command);
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    EXPECT_TRUE(contains(configured.out, "quendal-" + version + GetParam().said)) << configured.out;

    const Outcome packaged = run({CMAKE_COMMAND, "--build", tree.string(), "--target", "package"});
    ASSERT_EQ(packaged.status, 0) << packaged.out << packaged.err;
    std::vector<std::string> zips;
    for (const auto& entry : fs::directory_iterator(tree))
        if (entry.path().extension() == ".zip")
            zips.push_back(entry.path().filename().string());
    EXPECT_EQ(zips, GetParam().zips);
    EXPECT_TRUE(fs::exists(tree / ("quendal_" + version + "_amd64.deb")));
}

INSTANTIATE_TEST_SUITE_P(With, ZipsOfABuild, testing::ValuesIn(zipCases),
                         [](const testing::TestParamInfo<ZipCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Build, TurnsTheTestsOnOnceGoogleTestIsThere)
{
    // GoogleTest hidden at the first configure, as before it is installed.
    const fs::path tree = folder / "t";
    const Outcome without = run({CMAKE_COMMAND, "-S", SOURCE_DIR, "-B", tree.string(),
                                 "-DQUENDAL_LINUX_CPUS=", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"});
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_TRUE(contains(without.out, "The tests are off: GoogleTest is missing")) << without.out;
    EXPECT_FALSE(fs::exists(tree / "tests"));

    const Outcome with = run({CMAKE_COMMAND, "-S", SOURCE_DIR, "-B", tree.string(),
                              "-UCMAKE_DISABLE_FIND_PACKAGE_GTest"});
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_FALSE(contains(with.out, "The tests are off")) << with.out;
    EXPECT_TRUE(fs::exists(tree / "tests" / "CTestTestfile.cmake"));

    // Turned off outright, they stay off at the next configure.
    const fs::path off = folder / "off";
    ASSERT_EQ(run({CMAKE_COMMAND, "-S", SOURCE_DIR, "-B", off.string(),
                   "-DQUENDAL_LINUX_CPUS=", "-DBUILD_TESTING=OFF"})
                  .status,
              0);
    const Outcome again = run({CMAKE_COMMAND, "-S", SOURCE_DIR, "-B", off.string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(fs::exists(off / "tests")) << again.out;
}

TEST_F(Build, DatesTheReleaseFromTheEnvironmentThenGitThenItsFileThenTheChangelog)
{
    // Sources in git, with a commit of a known time, and sources outside git,
    // whose changelog has an older entry below the newest, without the file
    // that the tarball carries and with it.
    const std::string changelog = "quendal (2.0.0) unstable; urgency=medium\n\n  * Newer.\n\n"
                                  " -- A <a@example.org>  Sat, 02 Jan 2027 03:04:05 +0000\n\n"
                                  "quendal (1.0.0) unstable; urgency=medium\n\n  * Older.\n\n"
                                  " -- A <a@example.org>  Tue, 22 Dec 2026 12:00:00 +0000\n";
    const auto sources = [&](const std::string& name, bool withFile) {
        const fs::path top = folder / name;
        fs::create_directories(top / "doc");
        std::ofstream(top / "doc/changelog") << changelog;
        if (withFile)
            std::ofstream(top / "SOURCE_DATE_EPOCH") << "1750000000\n";
        return top.string();
    };
    const std::string inGit = sources("in git", true);
    ASSERT_EQ(commitEverything(inGit, "sources", {"GIT_COMMITTER_DATE=@1700000000 +0000"}).status,
              0);
    const std::string changelogOnly = sources("changelog only", false);
    const std::string unpacked = sources("unpacked", true);
    // Unpacked inside the checkout of another repository, and the checkout
    // reached through a link.
    const std::string nested = sources("in git/sub/unpacked", true);
    fs::create_directory_symlink(inGit, folder / "link");
    const std::string linked = (folder / "link").string();

    struct Case {
        std::string sources;
        std::string environment;
        std::string chosen;
    };
    const Case cases[] = {
        {inGit, "SOURCE_DATE_EPOCH=1234567890", "1234567890\n"},
        {inGit, "", "1700000000\n"},         // the commit's, not the file's
        {unpacked, "", "1750000000\n"},      // the tarball's file
        {changelogOnly, "", "1798859045\n"}, // 2027-01-02 03:04:05 UTC
        {unpacked, "SOURCE_DATE_EPOCH=42", "42\n"},
        {nested, "", "1750000000\n"}, // its own file, not the outer commit's
        {linked, "", "1700000000\n"}, // still the commit's
    };
    for (const Case& c : cases) {
        std::vector<std::string> command = {"env", "-u", "SOURCE_DATE_EPOCH"};
        if (!c.environment.empty())
            command.push_back(c.environment);
        command.insert(command.end(), {CMAKE_COMMAND, "-DPROJECT_SOURCE_DIR=" + c.sources, "-P",
                                       SOURCE_DIR "/cmake/source_date_epoch.cmake"});
        const Outcome chosen = run(command);
        EXPECT_EQ(chosen.err, c.chosen) << c.sources << ' ' << c.environment;
    }
}

// A folder name that a user may have, and the name of its test.
struct FolderName {
    const char* test;
    const char* folder;
};

void PrintTo(const FolderName& name, std::ostream* out)
{
    *out << '"' << name.folder << '"';
}

class BuildInAFolder : public Build, public testing::WithParamInterface<FolderName> {};

TEST_P(BuildInAFolder, WhereTheReadmesFirstCommandBuildsAndRunsQuendal)
{
    // A checkout as a user clones it, in a folder of that name, and the
    // README's first command run there as written: the whole build, but
    // for the other CPUs one of them, as each of their builds meets the
    // folder's name the same way. The build keeps the CPUs that its first
    // configure is given.
    const fs::path sources = folder / GetParam().folder / "quendal";
    ASSERT_TRUE(copySources(sources.string()));
    const std::string line = documentedLine(SOURCE_DIR "/README.md", "cmake -S . -B build ");
    ASSERT_NE(line, "") << "the README shows no first command";
    const std::string cpu = std::size(linuxBuilds) > 1 ? linuxBuilds[1].cpu : "";
    const Outcome configured = run({CMAKE_COMMAND, "-S", sources.string(), "-B",
                                    (sources / "build").string(), "-DQUENDAL_LINUX_CPUS=" + cpu});
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    const Outcome ran = run({"sh", "-c", "cd \"$0\" && " + line, sources.string()});
    const std::string end = endOf(ran.out, 3000);
    EXPECT_TRUE(
        std::regex_search(ran.out, std::regex("\n" + banner +
                                              "Today is [A-Z][a-z][a-z]  [0-9/]+\r\n"
                                              " Day number  [0-6]\r\nexit status [0-6]\n$")))
        << end << ran.err;
    if (!cpu.empty())
        EXPECT_TRUE(fs::exists(sources / "build" / ("linux-" + cpu) / "quendal")) << cpu;
}

const FolderName folderNames[] = {
    {"Blank", "my projects"},
    {"Dollar", "cost $HOME"},
    {"Apostrophe", "it's"},
    {"NonAscii", "\u00fcn\u00ef\u00e7\u00f8d\u00e9"},
};
INSTANTIATE_TEST_SUITE_P(Named, BuildInAFolder, testing::ValuesIn(folderNames),
                         [](const testing::TestParamInfo<FolderName>& info) {
                             return std::string(info.param.test);
                         });

TEST_F(Build, RefusesAtOnceWhereItCannotBuild)
{
    // The sources as their own build tree, and folders whose names CMake's
    // own files cannot hold, as the sources or the build tree.
    const fs::path sources = folder / "sources";
    ASSERT_TRUE(copySources(sources.string()));
    const fs::path odd = folder / "odd;name";
    ASSERT_TRUE(copySources(odd.string()));
    struct Case {
        fs::path sources;
        fs::path tree;
        std::string said;
    };
    const std::string cannot = "CMake cannot build in a folder whose path has one of ; \" # < >";
    const Case cases[] = {
        {sources, sources, "build in a folder of its own: cmake -S . -B build"},
        {sources, folder / "a;b", cannot},
        {sources, folder / "say \"hi\"", cannot},
        {sources, folder / "no#1", cannot},
        {sources, folder / "a<b", cannot},
        {odd, folder / "tree", cannot},
    };
    for (const Case& c : cases) {
        const Outcome configured =
            run({CMAKE_COMMAND, "-S", c.sources.string(), "-B", c.tree.string()});
        const std::string said = std::regex_replace(configured.err, std::regex("\\s+"), " ");
        EXPECT_NE(configured.status, 0) << c.tree;
        EXPECT_TRUE(contains(said, c.said)) << c.tree << ": " << said;
        // Said before the compilers are looked for.
        EXPECT_FALSE(contains(configured.out, "The CXX compiler identification")) << c.tree;
    }
    // The sub-builds never ran there.
    for (const std::string& cpu : knownCpus())
        EXPECT_FALSE(fs::exists(sources / ("linux-" + cpu)));
    EXPECT_FALSE(contains(readFile(sources / "CMakeCache.txt"), "CMAKE_TOOLCHAIN_FILE"));
}

// A folder's name with a character that some tools read, and whether the
// build refuses a folder whose path has it, at once, or builds there.
struct OddName {
    const char* test;
    const char* name;
    bool refused;
};

const OddName oddNames[] = {
    {"OpeningBracket", "b[x", true},
    {"ClosingBracket", "b]x", true},
    {"BracketedSet", "b[ab]", true},
    {"Percent", "b%%x", false},
    {"BlankAtTheEnd", "quendal ", false},
    {"Blanks", "   ", false},
    {"LineEnd", "b\nx", true},
    {"CarriageReturn", "b\rx", true},
    {"Tab", "b\tx", true},
    {"Semicolon", "b;x", true},
    {"Quote", "b\"x", true},
    {"Hash", "b#x", true},
    {"LessThan", "b<x", true},
    {"GreaterThan", "b>x", true},
};

void PrintTo(const OddName& name, std::ostream* out)
{
    *out << '"'
         << std::regex_replace(
                std::regex_replace(std::regex_replace(name.name, std::regex("\n"), "\\n"),
                                   std::regex("\t"), "\\t"),
                std::regex("\r"), "\\r")
         << '"';
}

// The odd name, and whether it is the sources' folder or the build tree's.
class BuildInAnOddFolder : public Build,
                           public testing::WithParamInterface<std::tuple<OddName, bool>> {};

// Checks that each package of a tree holds the programs that the tree built.
void expectPackagesHoldTheProgramsOf(const fs::path& tree, const fs::path& folder)
{
    const fs::path deb = tree / ("quendal_" + version + "_amd64.deb");
    const fs::path debRoot = folder / "deb";
    fs::create_directories(debRoot);
    ASSERT_EQ(run({"dpkg-deb", "-x", deb.string(), debRoot.string()}).status, 0) << deb;
    EXPECT_EQ(filesBelow(debRoot),
              (std::vector<std::string>{"usr/bin/quendal", "usr/share/doc/quendal/changelog.gz",
                                        "usr/share/doc/quendal/copyright",
                                        "usr/share/man/man1/quendal.1.gz"}));
    EXPECT_EQ(readFile(debRoot / "usr/bin/quendal"), readFile(tree / "quendal"));
    EXPECT_NE(run({"dpkg-deb", "-f", deb.string(), "Depends"}).out, "");

    // Made where this build makes it, and where rpmbuild can work.
    const bool rpmbuildWorks = !std::regex_search(tree.string(), std::regex("[ %]"));
    fs::path rpm;
    for (const auto& entry : fs::directory_iterator(tree))
        if (entry.path().extension() == ".rpm")
            rpm = entry.path();
    if (onPath("rpmbuild") && rpmbuildWorks) {
        ASSERT_FALSE(rpm.empty()) << "no .rpm";
        const fs::path rpmRoot = folder / "rpm";
        fs::create_directories(rpmRoot);
        ASSERT_EQ(run({"sh", "-c", "cd \"$1\" && rpm2cpio \"$0\" | cpio -idm --quiet", rpm.string(),
                       rpmRoot.string()})
                      .status,
                  0);
        EXPECT_EQ(readFile(rpmRoot / "usr/bin/quendal"), readFile(tree / "quendal"));
    } else {
        EXPECT_TRUE(rpm.empty()) << rpm;
    }

    if (std::string(QUENDAL_COM_PATH).empty())
        return;
    const fs::path freedos = folder / "freedos";
    ASSERT_TRUE(unpackZip(tree / "quendal.zip", freedos));
    EXPECT_EQ(readFile(freedos / "BIN/QUENDAL.COM"), readFile(tree / "quendal.com"));
    EXPECT_TRUE(readFile(freedos / "SOURCE/QUENDAL/SOURCES.TGZ") ==
                readFile(tree / ("quendal-" + version + ".tar.gz")));
    if (std::string(QUENDAL_EXE_PATH).empty() || std::string(QUENDAL_EXE32_PATH).empty())
        return;
    const fs::path zip = folder / "zip";
    ASSERT_TRUE(unpackZip(tree / ("quendal-" + version + "-dos-windows.zip"), zip));
    EXPECT_EQ(readFile(zip / "DOS/QUENDAL.COM"), readFile(tree / "quendal.com"));
    EXPECT_EQ(readFile(zip / "WIN32/QUENDAL.EXE"), readFile(tree / "windows32/quendal.exe"));
    EXPECT_EQ(readFile(zip / "WIN64/QUENDAL.EXE"), readFile(tree / "windows/quendal.exe"));
}

TEST_P(BuildInAnOddFolder, RefusesAtOnceOrMakesPackagesThatHoldItsPrograms)
{
    const auto& [odd, inSources] = GetParam();
    const fs::path sources = folder / (inSources ? odd.name : "sources");
    const fs::path tree = folder / (inSources ? "tree" : odd.name);
    ASSERT_TRUE(copySources(sources.string()));
    const Outcome configured = run(configureCommand(
        sources.string(), tree.string(), {"-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS="}));
    if (odd.refused) {
        const std::string said = std::regex_replace(configured.err, std::regex("\\s+"), " ");
        EXPECT_NE(configured.status, 0);
        EXPECT_TRUE(contains(said, "CMake cannot build in a folder whose path has one of ; \" # "
                                   "< > [ ], a tab or a line end in it"))
            << said;
        EXPECT_FALSE(contains(configured.out, "The CXX compiler identification"));
        return;
    }
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    if (contains(tree.string(), "%"))
        EXPECT_TRUE(contains(configured.out, "quendal's .rpm is not made")) << configured.out;
    const Outcome packaged = run({CMAKE_COMMAND, "--build", tree.string(), "--target", "package"});
    ASSERT_EQ(packaged.status, 0) << endOf(packaged.out, 3000) << packaged.err;
    expectPackagesHoldTheProgramsOf(tree, folder / "unpacked");
    if (!staticBuilds.empty()) {
        // This CPU's, the first.
        const fs::path archive = fs::path(staticBuilds[0].archive).filename();
        const Outcome program = run({"tar", "-xzOf", (tree / archive).string(),
                                     archive.stem().stem().string() + "/quendal"});
        EXPECT_TRUE(program.out == readFile(tree / "static/quendal")) << archive;
    }
}

INSTANTIATE_TEST_SUITE_P(Named, BuildInAnOddFolder,
                         testing::Combine(testing::ValuesIn(oddNames), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<OddName, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "Sources" : "Tree") +
                                    std::get<0>(info.param).test;
                         });

TEST_F(Build, TakesAMaintainerThePackagesCarryAsGivenOrRefusesIt)
{
    for (const std::string refused :
         {"Bob \"B\" Smith <b@example.org>", "Bob; Smith <b@example.org>",
          "Bob \\ Smith <b@example.org>", "Bob %{_bindir} <b@example.org>",
          "Bob Smith <b@example.org>\nDepends: evil", "Bob Smith\r <b@example.org>"}) {
        const Outcome configured =
            run(configureCommand(SOURCE_DIR, (folder / "refused").string(),
                                 {"-DBUILD_TESTING=OFF", "-DQUENDAL_MAINTAINER=" + refused}));
        EXPECT_NE(configured.status, 0) << refused;
        EXPECT_TRUE(contains(configured.err, "QUENDAL_MAINTAINER cannot hold")) << configured.err;
        fs::remove_all(folder / "refused");
    }

    // What it takes reaches every package as it is, this CPU's and another's;
    // and so does the release date that the configure was given, which the
    // cross build, built later without it, takes from the build it is part
    // of, not from the commit.
    const std::string maintainer = "Zo\u00eb O'Brien-$HOME `x` (Z) <zoe@example.org>";
    const fs::path tree = folder / "tree";
    CROSS_BUILD(cpu, 1);
    const std::string epoch = "1600000000";
    ASSERT_EQ(run(joined({"env", "SOURCE_DATE_EPOCH=" + epoch},
                         configureCommand(SOURCE_DIR, tree.string(),
                                          {"-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS=" + cpu,
                                           "-DQUENDAL_MAINTAINER=" + maintainer})))
                  .status,
              0);
    const Outcome built =
        run({"env", "-u", "SOURCE_DATE_EPOCH", CMAKE_COMMAND, "--build", tree.string(), "--target",
             "quendal", "man_page", "debian_changelog", "quendal_" + cpu});
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    ASSERT_EQ(run({"env", "-u", "SOURCE_DATE_EPOCH", "sh", "-c", "cd \"$0\" && cpack -G 'DEB;RPM'",
                   tree.string()})
                  .status,
              0);
    const std::string date = run({"date", "-u", "-d", "@" + epoch, "+%Y-%m-%d %H:%M:%S"}).out;
    ASSERT_EQ(date, "2020-09-13 12:26:40\n");
    for (const fs::path& packages : {tree, tree / ("linux-" + cpu)})
        for (const auto& entry : fs::directory_iterator(packages)) {
            const fs::path package = entry.path();
            if (package.extension() == ".deb") {
                EXPECT_EQ(run({"dpkg-deb", "-f", package.string(), "Maintainer"}).out,
                          maintainer + "\n")
                    << package;
                const Outcome files =
                    run({"sh", "-c", "dpkg-deb --fsys-tarfile \"$0\" | tar -tv --full-time",
                         package.string()});
                ASSERT_EQ(files.status, 0) << files.err;
                for (const std::string& line : linesOf(files.out))
                    EXPECT_NE(line.find(" " + date.substr(0, date.size() - 1) + " "),
                              std::string::npos)
                        << package << ": " << line;
            }
            if (package.extension() == ".rpm")
                EXPECT_EQ(run({"rpm", "-qp", "--queryformat", "%{PACKAGER}", package.string()}).out,
                          maintainer)
                    << package;
        }
}

TEST_F(Build, BuildsACrossBuildAgainAfterAChange)
{
    CROSS_BUILD(cpu, 1);
    const fs::path sources = folder / "sources";
    const fs::path tree = sources / "build";
    ASSERT_TRUE(copySources(sources.string()));
    const std::vector<std::string> build = {CMAKE_COMMAND, "--build", tree.string(), "--target",
                                            "quendal_" + cpu};
    ASSERT_EQ(run(configureCommand(sources.string(), tree.string(),
                                   {"-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS=" + cpu}))
                  .status,
              0);
    const Outcome first = run(build);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const fs::path program = tree / ("linux-" + cpu) / "quendal";
    const std::string before = readFile(program);
    // The banner's words, as the program holds them, changed in its source.
    const std::string words = banner.substr(0, banner.size() - 2);
    const std::string changed = "Quendal, the weekday";
    ASSERT_NE(before.find(words), std::string::npos);

    const fs::path main = sources / "src/quendal.cpp";
    std::string text = readFile(main);
    ASSERT_NE(text.find(words), std::string::npos);
    text.replace(text.find(words), words.size(), changed);
    std::ofstream(main, std::ios::binary) << text;
    const Outcome second = run(build);
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_NE(readFile(program).find(changed), std::string::npos)
        << "quendal for " << cpu << " was not built again";
}

// A command run where each folder is a read-only file system, in a mount
// namespace of its own: as root, or as the root of a user namespace of its
// own where the tests are not.
std::vector<std::string> onReadOnlyFolders(const std::vector<fs::path>& folders,
                                           const std::vector<std::string>& command)
{
    std::vector<std::string> line = {
        "sh", "-c",
        "while [ \"$1\" != -- ]; do mount --bind \"$1\" \"$1\" && "
        "mount -o remount,bind,ro \"$1\" || exit 99; shift; done; shift; exec \"$@\"",
        "sh"};
    for (const fs::path& folder : folders)
        line.push_back(folder.string());
    line.push_back("--");
    std::vector<std::string> mountedOn;
    for (const fs::path& folder : folders)
        mountedOn.push_back(folder.string());
    return withMountsOfItsOwn(mountedOn, joined(line, command));
}

// A tree of the test's own with what an install puts in, and its install
// and removal as a user or a packager runs them.
class Install : public Build {
protected:
    void SetUp() override
    {
        const Outcome made = makeInstallableTree(tree.string());
        ASSERT_EQ(made.status, 0) << made.out << made.err;
    }

    // With DESTDIR set where one is given.
    Outcome withDestdir(const std::vector<std::string>& command, const fs::path& destdir) const
    {
        return run(
            joined({"env", "-u", "DESTDIR"},
                   destdir.empty() ? command : joined({"DESTDIR=" + destdir.string()}, command)));
    }
    Outcome install(const std::string& prefix, const fs::path& destdir = {}) const
    {
        return withDestdir({CMAKE_COMMAND, "--install", tree.string(), "--prefix", prefix},
                           destdir);
    }
    Outcome uninstall(const fs::path& destdir = {}) const
    {
        return withDestdir({CMAKE_COMMAND, "--build", tree.string(), "--target", "uninstall"},
                           destdir);
    }

    // Files of others, each holding its own path.
    static void put(const std::vector<fs::path>& files)
    {
        for (const fs::path& file : files) {
            fs::create_directories(file.parent_path());
            std::ofstream(file) << file.string();
        }
    }
    static void expectUntouched(const std::vector<fs::path>& files)
    {
        for (const fs::path& file : files)
            EXPECT_EQ(readFile(file), file.string()) << file << " is not as it was";
    }

    // The record of what installs from the tree wrote, a line each.
    std::vector<std::string> recordLines() const { return linesOf(readFile(record)); }
    // A path as the record holds it, the hexadecimal of its bytes.
    static std::string hexOf(const fs::path& file)
    {
        std::ostringstream hex;
        for (const unsigned char byte : file.string())
            hex << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(byte);
        return hex.str();
    }
    // The record's line for a file: the one that ends with its path, in
    // hexadecimal.
    static bool isLineOf(const std::string& line, const fs::path& file)
    {
        return line.ends_with(" " + hexOf(file));
    }
    // Adds to the record the line that an install writes before it writes
    // a file: the bytes and the root of the line given, the file's path, and
    // no inode yet.
    void addPendingLine(const std::string& like, const fs::path& file) const
    {
        std::istringstream words(like);
        std::string sum, inode, root;
        words >> sum >> inode >> root;
        writeFile(record, readFile(record) + sum + " - " + root + " " + hexOf(file) + "\n");
    }

    const fs::path tree = folder / "tree";
    const fs::path record = tree / "install_record.cmake";
    const std::vector<std::string> quendalsFiles = {"bin/quendal", "share/doc/quendal/changelog.gz",
                                                    "share/doc/quendal/copyright",
                                                    "share/man/man1/quendal.1.gz"};
};

TEST_F(Install, RemovalTakesWhatTheStagedInstallWroteAndNothingOfOthers)
{
    // A prefix that holds another package's quendal and copyright, and an
    // install staged below DESTDIR, as distributions stage it; removed with
    // DESTDIR unset, and again, after another staged install, with it set.
    const fs::path prefix = folder / "usr/local";
    const fs::path destdir = folder / "staged";
    const std::vector<fs::path> others = {prefix / "bin/quendal",
                                          prefix / "share/doc/quendal/copyright"};
    put(others);
    for (const bool destdirAtRemoval : {false, true}) {
        const Outcome installed = install(prefix.string(), destdir);
        ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
        const fs::path staged = destdir / prefix.relative_path();
        ASSERT_EQ(filesBelow(staged), quendalsFiles);
        if (!destdirAtRemoval) {
            // CPack's install into its own staging folder is none of the user's.
            const Outcome packed =
                run({CPACK_COMMAND, "-G", "DEB", "--config", (tree / "CPackConfig.cmake").string(),
                     "-B", (folder / "packages").string()});
            ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
        }
        const Outcome removed = uninstall(destdirAtRemoval ? destdir : fs::path());
        EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
        EXPECT_EQ(filesBelow(staged), std::vector<std::string>{})
            << "DESTDIR at the removal: " << destdirAtRemoval << '\n'
            << removed.out;
        // quendal's own folder goes; those that others share stay.
        EXPECT_FALSE(fs::exists(staged / "share/doc/quendal"));
        for (const char* shared : {"bin", "share/man/man1", "share/doc"})
            EXPECT_TRUE(fs::is_directory(staged / shared)) << shared;
        expectUntouched(others);
    }

    // An installed file changed since, by hand or by another package, stays;
    // the rest goes.
    const fs::path mine = folder / "mine";
    ASSERT_EQ(install(mine.string()).status, 0);
    put({mine / "bin/quendal"});
    const Outcome removed = uninstall();
    EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
    EXPECT_EQ(filesBelow(mine), std::vector<std::string>{"bin/quendal"});
    EXPECT_TRUE(contains(removed.out, "changed since it was installed")) << removed.out;
    expectUntouched({mine / "bin/quendal"});

    // Nothing recorded, nothing removed, and nothing failed, as a removal
    // run twice by a script or a recipe finds.
    const Outcome again = uninstall();
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_TRUE(contains(again.out + again.err, "Nothing to remove")) << again.out << again.err;
}

TEST_F(Install, IntoAPrefixOfAnOddNameRemovesJustThatOrRefusesIt)
{
    // Each prefix beside files named as its parts on either side of its odd
    // character, where a removal that split the path would strike.
    struct Case {
        std::string prefix;
        std::string into; // where CMake installs, "" where the install is refused
    };
    const Case cases[] = {
        {"apps;v2", ""},
        {"apps\nv2", ""},
        {"apps\rv2", ""},
        {"apps[v2", "apps[v2"},
        {"apps]v2", "apps]v2"},
        {"apps[ab]v2", "apps[ab]v2"},
        {"apps v2]", "apps v2]"}, // the end of a bracket argument, which no path may break
        {"apps v2]]", "apps v2]]"},
        {"apps v2]=]", "apps v2]=]"},
        {"apps[=[v2", "apps[=[v2"},
        {"apps\\v2", ""},
        {"apps\"v2'$x", "apps\"v2'$x"},
        {"apps%v2", "apps%v2"},
        {"apps\tv2", "apps\tv2"},
        {"apps v2 ", "apps v2"}, // CMake drops a blank at the end
        // Through a link to a folder, and its parent: the system takes the
        // link's, where the path's words alone would give the prefixes'.
        {"link/../v3", "real/v3"},
    };
    for (const Case& c : cases) {
        const fs::path base = folder / "prefixes";
        const fs::path prefix = base / c.prefix;
        const std::vector<fs::path> others = {base / "apps", base / "v2"};
        fs::remove_all(base);
        put(others);
        std::vector<std::string> left = {"apps", "v2"};
        if (c.prefix.starts_with("link/")) {
            fs::create_directories(base / "real/deep");
            fs::create_directory_symlink("real/deep", base / "link");
            left = {"apps", "link", "v2"};
        }
        const std::string shown = std::regex_replace(prefix.string(), std::regex("\n"), "\\n");
        const std::string recorded = readFile(record);
        const Outcome installed = install(prefix.string());
        if (c.into.empty()) {
            EXPECT_NE(installed.status, 0) << shown;
            EXPECT_TRUE(contains(installed.err, "quendal is not installed below a path with a ;"))
                << shown << ": " << installed.err;
            EXPECT_EQ(filesBelow(base), (std::vector<std::string>{"apps", "v2"})) << shown;
            EXPECT_EQ(readFile(record), recorded) << shown;
        } else {
            EXPECT_EQ(installed.status, 0) << shown << ": " << installed.err;
            EXPECT_EQ(filesBelow(base / c.into), quendalsFiles) << shown;
            EXPECT_EQ(readFile(base / c.into / "bin/quendal"), readFile(tree / "quendal")) << shown;
        }
        // Where nothing was installed, nothing is recorded, and there is
        // nothing to remove.
        const Outcome removed = uninstall();
        EXPECT_EQ(removed.status, 0) << shown << ": " << removed.out << removed.err;
        EXPECT_EQ(filesBelow(base), left) << shown;
        expectUntouched(others);
    }
}

TEST_F(Install, RemovalNamesEachFileItCouldNotRemoveAndKeepsItForTheNextRun)
{
    // The removal run where its files cannot go, then again where they can,
    // as a user who removed them without the install's rights runs it again
    // as root.
    SKIP_WITHOUT("unshare");
    const fs::path prefix = folder / "prefix";
    const std::vector<std::string> removal = {"env",     "-u",          "DESTDIR",  CMAKE_COMMAND,
                                              "--build", tree.string(), "--target", "uninstall"};
    struct Case {
        std::string where;
        std::vector<std::string> left; // quendal's files that the first run cannot remove
    };
    const Case cases[] = {
        {"on a read-only file system", {"bin/quendal"}},
        {"without the install's rights", quendalsFiles},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(install(prefix.string()).status, 0) << c.where;
        const std::vector<std::string> installed = recordLines();
        std::vector<std::string> command;
        if (c.where == cases[0].where) {
            command = onReadOnlyFolders({prefix / "bin"}, removal);
        } else {
            // In a prefix closed to writing, by a user whom its modes bind.
            for (const char* shared : {"bin", "share/man/man1", "share/doc/quendal"})
                fs::permissions(prefix / shared, fs::perms::all, fs::perm_options::remove);
            command = withoutPrivileges(removal);
        }
        const Outcome first = run(command);
        EXPECT_NE(first.status, 0) << c.where << ": " << first.out;
        std::vector<std::string> kept = {installed.front()};
        for (const std::string& line : installed)
            for (const std::string& file : c.left)
                if (isLineOf(line, prefix / file))
                    kept.push_back(line);
        for (const std::string& file : quendalsFiles) {
            const bool left = std::find(c.left.begin(), c.left.end(), file) != c.left.end();
            EXPECT_EQ(fs::exists(prefix / file), left) << c.where << ": " << file;
            EXPECT_EQ(contains(first.err, (prefix / file).string()), left)
                << c.where << ": " << file << '\n'
                << first.err;
            EXPECT_EQ(contains(first.out, "Removed " + (prefix / file).string()), !left)
                << c.where << ": " << file << '\n'
                << first.out;
        }
        EXPECT_EQ(kept.size(), c.left.size() + 1) << c.where;
        EXPECT_EQ(recordLines(), kept) << c.where;

        for (const auto& entry : fs::recursive_directory_iterator(prefix))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        const Outcome second = uninstall();
        EXPECT_EQ(second.status, 0) << c.where << ": " << second.out << second.err;
        EXPECT_EQ(filesBelow(prefix), std::vector<std::string>{}) << c.where;
        EXPECT_FALSE(fs::exists(prefix / "share/doc/quendal")) << c.where;
        EXPECT_FALSE(fs::exists(record)) << c.where;
    }
}

TEST_F(Install, RemovalLeavesAFileWrittenInPlaceOfTheInstallsHoweverAlike)
{
    // Each file replaced by one of the same bytes after the install: the
    // package's, as a user who moves from the sources to the package
    // installs it over them, or one written anew. Each is named, and stays.
    // The same file written again with the same bytes is still the
    // install's, as nothing tells it from the file as it was.
    SKIP_WITHOUT("dpkg", "dpkg-deb");
    const Outcome packed =
        run({CPACK_COMMAND, "-G", "DEB", "--config", (tree / "CPackConfig.cmake").string(), "-B",
             (folder / "packages").string()});
    ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(folder / "packages"))
        if (entry.path().extension() == ".deb")
            deb = entry.path();
    ASSERT_FALSE(deb.empty()) << packed.out;
    const fs::path root = folder / "root";
    const auto dpkg = [&](const std::vector<std::string>& what) {
        return run(joined(
            {"dpkg", "--instdir=" + root.string(), "--admindir=" + (root / "var/lib/dpkg").string(),
             "--log=" + (folder / "dpkg.log").string(), "--force-depends", "--force-not-root"},
            what));
    };
    struct Case {
        std::string how;
        std::function<void(const fs::path& file)> replace; // where no package is installed
        bool left = true;
    };
    const Case cases[] = {
        {"by dpkg, from the package", {}},
        {"anew, then moved in its place",
         [](const fs::path& file) {
             const std::string bytes = readFile(file);
             writeFile(file.string() + ".new", bytes);
             fs::rename(file.string() + ".new", file);
         }},
        {"again, the same file",
         [](const fs::path& file) {
             const std::string bytes = readFile(file);
             writeFile(file, bytes);
         },
         false},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root / "var/lib/dpkg/updates");
        fs::create_directories(root / "var/lib/dpkg/info");
        writeFile(root / "var/lib/dpkg/status", "");
        const fs::path prefix = root / "usr";
        ASSERT_EQ(install(prefix.string()).status, 0) << c.how;
        std::map<std::string, std::string> bytes;
        for (const std::string& file : quendalsFiles)
            bytes[file] = readFile(prefix / file);
        if (c.replace) {
            for (const std::string& file : quendalsFiles)
                c.replace(prefix / file);
        } else {
            const Outcome installed = dpkg({"-i", deb.string()});
            ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
        }

        const Outcome removed = uninstall();
        EXPECT_EQ(removed.status, 0) << c.how << ": " << removed.out << removed.err;
        for (const std::string& file : quendalsFiles) {
            EXPECT_EQ(readFile(prefix / file), c.left ? bytes[file] : "") << c.how << ": " << file;
            EXPECT_EQ(contains(removed.out, "not the file the install wrote (changed since it "
                                            "was installed, or written there since by "
                                            "something else): " +
                                                (prefix / file).string()),
                      c.left)
                << c.how << ": " << removed.out;
        }
        if (!c.replace) {
            const Outcome verified = dpkg({"--verify", "quendal"});
            EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
            EXPECT_EQ(verified.out, "");
        }
        EXPECT_FALSE(fs::exists(record)) << c.how;
    }
}

TEST_F(Install, RecordsWhatAnInstallThatFailsHalfWayWrote)
{
    // The manual's folder read-only, and in it a page of another's where
    // quendal's would go, which the install cannot write over: it writes
    // quendal, fails at the page, and the removal takes quendal alone.
    SKIP_WITHOUT("unshare");
    const fs::path prefix = folder / "prefix";
    const fs::path others = prefix / "share/man/man1/quendal.1.gz";
    put({others});
    const Outcome installed = run(onReadOnlyFolders(
        {prefix / "share/man/man1"}, {"env", "-u", "DESTDIR", CMAKE_COMMAND, "--install",
                                      tree.string(), "--prefix", prefix.string()}));
    EXPECT_NE(installed.status, 0) << installed.out << installed.err;
    EXPECT_TRUE(contains(installed.err, others.string())) << installed.err;
    ASSERT_EQ(filesBelow(prefix),
              (std::vector<std::string>{"bin/quendal", "share/man/man1/quendal.1.gz"}));

    const Outcome removed = uninstall();
    EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
    EXPECT_EQ(filesBelow(prefix), std::vector<std::string>{"share/man/man1/quendal.1.gz"});
    expectUntouched({others});
}

TEST_F(Install, RecordsEachFileBeforeItIsWrittenWhereverTheInstallStops)
{
    // The install killed, or failing on a full disk, at each write of its
    // record in turn, into an empty prefix and over an earlier install: the
    // removal then takes every file that the install wrote, and succeeds.
    SKIP_WITHOUT("strace");
    const fs::path prefix = folder / "prefix";
    for (const bool over : {false, true})
        for (const std::string stop : {"signal=KILL", "error=ENOSPC"}) {
            bool stopped = true;
            for (int write = 1; stopped && write <= 40; ++write) {
                const std::string what = std::string(over ? "over an install" : "into nothing") +
                                         ", " + stop + " at write " + std::to_string(write);
                fs::remove_all(prefix);
                if (over)
                    ASSERT_EQ(install(prefix.string()).status, 0) << what;
                const Outcome installed =
                    run({"env", "-u", "DESTDIR", "strace", "-f", "-o", "/dev/null", "-P",
                         record.string() + ".new", "-e", "trace=openat", "-e",
                         "inject=openat:" + stop + ":when=" + std::to_string(write), CMAKE_COMMAND,
                         "--install", tree.string(), "--prefix", prefix.string()});
                stopped = installed.status != 0;
                const Outcome removed = uninstall();
                EXPECT_EQ(removed.status, 0) << what << ": " << removed.out << removed.err;
                EXPECT_EQ(fs::exists(prefix) ? filesBelow(prefix) : std::vector<std::string>{},
                          std::vector<std::string>{})
                    << what << ": " << installed.err << removed.out;
                EXPECT_FALSE(fs::exists(record)) << what;
            }
            EXPECT_FALSE(stopped) << "the install writes its record more than 40 times";
        }
}

TEST_F(Install, RemovalTakesTheInstallsFilesWhateverTheirModesOwnersTimesAndLinks)
{
    // What changes a file's status alone, not its bytes: it is still the
    // install's.
    const fs::path prefix = folder / "prefix";
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"chown -R to the owner they have", {"sh", "-c", "chown -R \"$(id -u):$(id -g)\" \"$0\""}},
        {"chmod -R go-w", {"chmod", "-R", "go-w"}},
        {"touch", {"sh", "-c", "find \"$0\" -type f -exec touch {} +"}},
        {"a hard link to each", {"sh", "-c", "find \"$0\" -type f -exec ln {} {}.link \\;"}},
    };
    for (const auto& [how, command] : cases) {
        fs::remove_all(prefix);
        ASSERT_EQ(install(prefix.string()).status, 0) << how;
        const Outcome changed = run(joined(command, {prefix.string()}));
        ASSERT_EQ(changed.status, 0) << how << ": " << changed.err;
        const Outcome removed = uninstall();
        EXPECT_EQ(removed.status, 0) << how << ": " << removed.out << removed.err;
        for (const std::string& file : filesBelow(prefix))
            EXPECT_TRUE(file.ends_with(".link")) << how << ": " << file << " stays";
        EXPECT_FALSE(fs::exists(record)) << how;
    }
}

TEST_F(Install, RemovalFailsWhereItCannotSeeWhatItRemoves)
{
    // The prefix moved away, as a disk that is not mounted takes it: each
    // file is named, its line stays, and the removal fails; once the prefix
    // is back, the removal takes them. A file moved away by the user, from
    // a folder that is there, is named as not there, and its line goes.
    const fs::path prefix = folder / "prefix";
    const fs::path away = folder / "away";
    ASSERT_EQ(install(prefix.string()).status, 0);
    const std::vector<std::string> recorded = recordLines();
    fs::rename(prefix, away);
    const Outcome blind = uninstall();
    EXPECT_NE(blind.status, 0) << blind.out;
    for (const std::string& file : quendalsFiles)
        EXPECT_TRUE(contains(blind.err, "\n    " + (prefix / file).string() + "\n"))
            << file << ": " << blind.err;
    EXPECT_EQ(recordLines(), recorded);
    fs::rename(away, prefix);
    fs::rename(prefix / "bin/quendal", folder / "quendal");
    // And a line that an install wrote before it stopped, whose file, in a
    // folder it never made, it never wrote: gone, whatever its folder.
    addPendingLine(recordLines().back(), prefix / "share/never/quendal");
    const Outcome removed = uninstall();
    EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
    EXPECT_TRUE(contains(removed.out, "Not there: " + (prefix / "bin/quendal").string()))
        << removed.out;
    EXPECT_EQ(filesBelow(prefix), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(Install, RemovalLeavesALinkThatStandsWhereTheInstallMadeAFolder)
{
    // quendal's own folder moved elsewhere and linked back, or a link there
    // before the install, which the install writes through: the files go,
    // the link and its folder stay, and the removal succeeds, once.
    const fs::path prefix = folder / "prefix";
    const fs::path elsewhere = folder / "elsewhere";
    for (const bool before : {false, true}) {
        fs::remove_all(prefix);
        fs::remove_all(elsewhere);
        if (before) {
            fs::create_directories(elsewhere);
            fs::create_directories(prefix / "share/doc");
            fs::create_directory_symlink(elsewhere, prefix / "share/doc/quendal");
        }
        ASSERT_EQ(install(prefix.string()).status, 0) << before;
        if (!before) {
            fs::rename(prefix / "share/doc/quendal", elsewhere);
            fs::create_directory_symlink(elsewhere, prefix / "share/doc/quendal");
        }
        const Outcome removed = uninstall();
        EXPECT_EQ(removed.status, 0) << before << ": " << removed.out << removed.err;
        EXPECT_TRUE(contains(removed.out, "Left alone, as it is a link, not the folder the install "
                                          "made: " +
                                              (prefix / "share/doc/quendal").string()))
            << removed.out;
        EXPECT_TRUE(fs::is_symlink(prefix / "share/doc/quendal")) << before;
        EXPECT_EQ(filesBelow(elsewhere), std::vector<std::string>{}) << before;
        EXPECT_FALSE(fs::exists(record)) << before;
        const Outcome again = uninstall();
        EXPECT_EQ(again.status, 0) << before << ": " << again.out << again.err;
    }
}

TEST_F(Install, RemovalLeavesWhatIsNoneOfTheInstallsFilesAndSucceeds)
{
    // What stands where an installed file was: a link to a copy of it, or
    // a folder; a file of another's in quendal's folder, which keeps it; a
    // line whose path climbs out of its prefix by .., naming a file there
    // that holds the bytes of one of quendal's. Each stays, is named where
    // it is one of the record's, and the removal succeeds.
    const fs::path prefix = folder / "prefix";
    const fs::path outside = folder / "outside";
    struct Case {
        const char* what;
        std::function<void()> change;
        fs::path stays;
        std::string said;
    };
    const Case cases[] = {
        {"a link where bin/quendal was",
         [&] {
             fs::copy_file(prefix / "bin/quendal", folder / "copy");
             fs::remove(prefix / "bin/quendal");
             fs::create_symlink(folder / "copy", prefix / "bin/quendal");
         },
         prefix / "bin/quendal", "Left alone, as it is not the file the install wrote"},
        {"a folder where the man page was",
         [&] {
             fs::remove(prefix / "share/man/man1/quendal.1.gz");
             fs::create_directories(prefix / "share/man/man1/quendal.1.gz");
         },
         prefix / "share/man/man1/quendal.1.gz", "Left alone, as it is not the file"},
        {"another's file in quendal's folder", [&] { put({prefix / "share/doc/quendal/notes"}); },
         prefix / "share/doc/quendal/notes", ""},
        {"a line that climbs out of the prefix",
         [&] {
             fs::create_directories(outside);
             fs::copy_file(prefix / "bin/quendal", outside / "quendal");
             const std::vector<std::string> lines = recordLines();
             const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                 return isLineOf(l, prefix / "bin/quendal");
             });
             ASSERT_NE(line, lines.end());
             addPendingLine(*line, prefix / ".." / "outside/quendal");
         },
         outside / "quendal", "Left alone, as it is not below"},
    };
    for (const Case& c : cases) {
        fs::remove_all(prefix);
        fs::remove_all(outside);
        ASSERT_EQ(install(prefix.string()).status, 0) << c.what;
        c.change();
        const Outcome removed = uninstall();
        EXPECT_EQ(removed.status, 0) << c.what << ": " << removed.out << removed.err;
        EXPECT_TRUE(fs::exists(fs::symlink_status(c.stays))) << c.what;
        EXPECT_TRUE(contains(removed.out + removed.err, c.said)) << c.what << ": " << removed.out;
        EXPECT_FALSE(fs::exists(record)) << c.what;
    }
}

TEST_F(Install, RemovalReadsTheRecordsOfEarlierVersions)
{
    // Each line as an earlier quendal wrote it: with the file's change time
    // after its inode, and, before that, as a CMake call that told the file
    // by its bytes alone, its paths in bracket arguments.
    const fs::path prefix = folder / "prefix [x]]";
    ASSERT_EQ(install(prefix.string()).status, 0);
    const auto unhex = [](const std::string& hex) {
        std::string bytes;
        for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
        return bytes;
    };
    std::string earlier = "# What installs from this build tree wrote\n";
    bool asCall = false;
    for (const std::string& line : recordLines()) {
        std::istringstream words(line);
        std::string sum, inode, root, file;
        if (!(words >> sum >> inode >> root >> file))
            continue;
        earlier += asCall ? "quendal_installed(" + sum + " [=[" + unhex(root) + "]=] [=[" +
                                unhex(file) + "]=])\n"
                          : sum + " " + inode + " 1798239534.250000000 " + root + " " + file + "\n";
        asCall = !asCall;
    }
    writeFile(record, earlier);
    const Outcome removed = uninstall();
    EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
    EXPECT_EQ(filesBelow(prefix), std::vector<std::string>{}) << removed.out;
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(Install, AUsersInstallAfterAnothersInTheSameTreeSucceeds)
{
    // Another user's install leaves CMake's list of what it installed in
    // the tree, which a user after it may not write, nor make writable, but
    // may remove, as the tree is the user's: here, where the tests run as
    // root, a list of nobody's, and root without its capabilities. The
    // install writes and records every file, and succeeds.
    const fs::path prefix = folder / "users";
    ASSERT_EQ(install((folder / "others").string()).status, 0);
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(chown((tree / "install_manifest.txt").c_str(), nobody->pw_uid, nobody->pw_gid),
                  0);
    }
    const Outcome installed =
        run(withoutPrivileges({"env", "-u", "DESTDIR", CMAKE_COMMAND, "--install", tree.string(),
                               "--prefix", prefix.string()}));
    EXPECT_EQ(installed.status, 0) << installed.out << installed.err;
    EXPECT_EQ(filesBelow(prefix), quendalsFiles);
    const std::vector<std::string> lines = recordLines();
    for (const std::string& file : quendalsFiles)
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return isLineOf(line, prefix / file);
        })) << file;
}

TEST_F(Install, RemovalTakesWhatEachInstallWroteToEachPrefixAndNoPackagesStaging)
{
    // Two installs to two prefixes, then the packages made, which CPack
    // installs into a staging folder of its own: none of the user's.
    const fs::path first = folder / "first";
    const fs::path second = folder / "second";
    ASSERT_EQ(install(first.string()).status, 0);
    ASSERT_EQ(install(second.string()).status, 0);
    const std::string recorded = readFile(record);
    const Outcome packed =
        run({CPACK_COMMAND, "-G", "DEB", "--config", (tree / "CPackConfig.cmake").string(), "-B",
             (folder / "packages").string()});
    ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
    EXPECT_EQ(readFile(record), recorded) << "making the packages changed the record";

    const Outcome removed = uninstall();
    EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
    for (const fs::path& prefix : {first, second}) {
        EXPECT_EQ(filesBelow(prefix), std::vector<std::string>{}) << prefix;
        EXPECT_FALSE(fs::exists(prefix / "share/doc/quendal")) << prefix;
    }
}

TEST(LinuxBuilds, CoverEveryCpuThatHasAToolchainFile)
{
    // A build tree configured for fewer CPUs, or without their compilers,
    // tests less, and says so.
    const std::vector<std::string> asked = linuxCpusAskedFor();
    for (const auto& entry : fs::directory_iterator(SOURCE_DIR "/cmake/toolchains")) {
        const std::string cpu =
            std::regex_replace(entry.path().stem().string(), std::regex("^linux-"), "");
        if (std::find(asked.begin(), asked.end(), cpu) == asked.end())
            GTEST_SKIP() << "quendal for " << cpu << " was not asked for (QUENDAL_LINUX_CPUS)";
        const bool built = std::any_of(std::begin(linuxBuilds), std::end(linuxBuilds),
                                       [&](const LinuxBuild& build) { return build.cpu == cpu; });
        if (!built)
            GTEST_SKIP() << "quendal for " << cpu << " was not built: install its cross compiler";
    }
}

} // namespace
