// SPDX-License-Identifier: MIT
// The build as a newcomer meets it: configured with the README's own lines,
// with a compiler or GoogleTest missing, and from the source tarball in a
// folder outside git.

#include "documents.h"
#include "linux_builds.h"
#include "packages.h"
#include "process.h"
#include "scratch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const std::string version = PROJECT_VERSION;
const std::string tarball = TARBALL_PATH;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class Build : public testing::Test {
protected:
    ScratchFolder scratch;
    const fs::path folder = scratch.path();
};

Outcome git(const fs::path& checkout, const std::vector<std::string>& words)
{
    std::vector<std::string> command = {"git",
                                        "-C",
                                        checkout.string(),
                                        "-c",
                                        "user.name=Test",
                                        "-c",
                                        "user.email=test@example.org"};
    command.insert(command.end(), words.begin(), words.end());
    return run(command);
}

// The CPUs that have a toolchain file, by name, in order.
std::vector<std::string> knownCpus()
{
    std::istringstream words(KNOWN_LINUX_CPUS);
    return {std::istream_iterator<std::string>(words), {}};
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

// What configures a tree with every compiler hidden from find_program, which
// searches /usr/bin and /bin, and the options given; what the build is to
// find is named outright.
std::vector<std::string> withoutCompilers(const fs::path& tree,
                                          const std::vector<std::string>& options)
{
    return joined({CMAKE_COMMAND, "-S", SOURCE_DIR, "-B", tree.string(), "-DBUILD_TESTING=OFF",
                   "-DCMAKE_IGNORE_PATH=/usr/bin;/bin", "-DCMAKE_CXX_COMPILER=/usr/bin/g++",
                   "-DCMAKE_MAKE_PROGRAM=/usr/bin/make", "-DCMAKE_AR=/usr/bin/ar",
                   "-DCMAKE_RANLIB=/usr/bin/ranlib", "-DCMAKE_STRIP=/usr/bin/strip"},
                  options);
}

TEST_F(Build, TestAllInstallsEveryPackageThatTheConfigureAsksFor)
{
    // Every platform and CPU left unbuilt, each saying what to install.
    const Outcome configured = run(withoutCompilers(folder / "t", {}));
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    std::set<std::string> asked;
    const std::regex install("apt-get install (.+)");
    for (const std::string& line : linesOf(configured.out)) {
        std::smatch packages;
        if (!std::regex_search(line, packages, install))
            continue;
        std::istringstream words(packages[1].str());
        asked.insert(std::istream_iterator<std::string>(words), {});
    }
    ASSERT_FALSE(asked.empty()) << configured.out;

    const Outcome listed = run({CMAKE_COMMAND, "-P", SOURCE_DIR "/cmake/test_packages.cmake"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> lines = linesOf(listed.out);
    const std::set<std::string> installed(lines.begin(), lines.end());
    for (const std::string& package : asked)
        EXPECT_TRUE(installed.contains(package)) << package << " is asked for, not installed";
}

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
    ASSERT_EQ(git(inGit, {"init", "-q"}).status, 0);
    ASSERT_EQ(git(inGit, {"add", "-A"}).status, 0);
    ASSERT_EQ(run({"env", "GIT_COMMITTER_DATE=@1700000000 +0000", "git", "-C", inGit, "-c",
                   "user.name=Test", "-c", "user.email=test@example.org", "commit", "-q", "-m",
                   "sources"})
                  .status,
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

TEST_F(Build, WritesTheRpmChangelogOfEachEntryWhole)
{
    const fs::path changelog = folder / "changelog";
    std::ofstream(changelog) << "quendal (2.0.0) unstable; urgency=medium\n\n"
                                "  * The newer's first item,\n"
                                "    over two lines.\n"
                                "  * Its second.\n\n"
                                " -- Ann <ann@example.org>  Sat, 02 Jan 2027 03:04:05 +0000\n\n"
                                "quendal (1.0.0) unstable; urgency=medium\n\n"
                                "  * The older's only item,\n"
                                "    over\n"
                                "    three lines.\n\n"
                                " -- Bob <bob@example.org>  Tue, 22 Dec 2026 12:00:00 +0000\n";
    const fs::path script = folder / "write.cmake";
    std::ofstream(script) << "include(\"${FUNCTION}\")\nrpm_changelog(\"${IN}\" 3 \"${OUT}\")\n";
    const fs::path written = folder / "written";
    const Outcome wrote =
        run({CMAKE_COMMAND, "-DFUNCTION=" SOURCE_DIR "/cmake/rpm_changelog.cmake",
             "-DIN=" + changelog.string(), "-DOUT=" + written.string(), "-P", script.string()});
    ASSERT_EQ(wrote.status, 0) << wrote.err;
    EXPECT_EQ(readFile(written), "* Sat Jan 02 2027 Ann <ann@example.org> - 2.0.0-3\n"
                                 "- The newer's first item,\n"
                                 "  over two lines.\n"
                                 "- Its second.\n"
                                 "\n"
                                 "* Tue Dec 22 2026 Bob <bob@example.org> - 1.0.0-3\n"
                                 "- The older's only item,\n"
                                 "  over\n"
                                 "  three lines.\n");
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
    // README's first command run there as written.
    const fs::path sources = folder / GetParam().folder / "quendal";
    ASSERT_TRUE(copySources(sources.string()));
    const std::string line = documentedLine(SOURCE_DIR "/README.md", "cmake -S . -B build ");
    ASSERT_NE(line, "") << "the README shows no first command";
    const Outcome ran = run({"sh", "-c", "cd \"$0\" && " + line, sources.string()});
    const std::string end = endOf(ran.out, 3000);
    EXPECT_TRUE(
        std::regex_search(ran.out, std::regex("\nQuendal - today's day of the week\r\n"
                                              "Today is [A-Z][a-z][a-z]  [0-9/]+\r\n"
                                              " Day number  [0-6]\r\nexit status [0-6]\n$")))
        << end << ran.err;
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
    {"Tab", "b\tx", true},
};

void PrintTo(const OddName& name, std::ostream* out)
{
    *out << '"'
         << std::regex_replace(std::regex_replace(name.name, std::regex("\n"), "\\n"),
                               std::regex("\t"), "\\t")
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
                                        "usr/share/lintian/overrides/quendal",
                                        "usr/share/man/man1/quendal.1.gz"}));
    EXPECT_EQ(readFile(debRoot / "usr/bin/quendal"), readFile(tree / "quendal"));
    EXPECT_NE(run({"dpkg-deb", "-f", deb.string(), "Depends"}).out, "");

    // Made where this build makes it, and where rpmbuild can work.
    const bool rpmbuildWorks = !std::regex_search(tree.string(), std::regex("[ %]"));
    fs::path rpm;
    for (const auto& entry : fs::directory_iterator(tree))
        if (entry.path().extension() == ".rpm")
            rpm = entry.path();
    if (contains(CPACK_GENERATORS, "RPM") && rpmbuildWorks) {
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
          "Bob \\ Smith <b@example.org>", "Bob %{_bindir} <b@example.org>"}) {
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
    ASSERT_NE(before.find("today's day of the week"), std::string::npos);

    const fs::path main = sources / "src/quendal.cpp";
    std::string text = readFile(main);
    text.replace(text.find("today's day of the week"), 23, "the weekday of today...");
    std::ofstream(main, std::ios::binary) << text;
    const Outcome second = run(build);
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_NE(readFile(program).find("the weekday of today..."), std::string::npos)
        << "quendal for " << cpu << " was not built again";
}

// The members of a .tar.gz as tar lists them: "mode owner/group size date time name".
std::vector<std::string> membersOf(const std::string& archive)
{
    return linesOf(
        run({"tar", "--list", "--verbose", "--numeric-owner", "--full-time", "--file", archive})
            .out);
}

// Checks that every member of a source tarball is owned by root, has one of
// the two modes of a file, or a folder's or a link's, and is dated by epoch.
void expectMembersOwnedByRootAndDated(const std::string& archive, const std::string& epoch)
{
    const std::string date = run({"date", "-u", "-d", "@" + epoch, "+%Y-%m-%d %H:%M:%S"}).out;
    const std::regex member(
        "(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x|lrwxr-xr-x) 0/0 +[0-9]+ ([-0-9]+ [:0-9]+) .*");
    const std::vector<std::string> members = membersOf(archive);
    EXPECT_FALSE(members.empty()) << archive;
    for (const std::string& line : members) {
        std::smatch parts;
        EXPECT_TRUE(std::regex_match(line, parts, member)) << line;
        EXPECT_EQ(parts[2].str() + "\n", date) << line;
    }
}

// The files that git holds in a checkout's last commit, NUL-separated as git
// gives them, so that any name comes through.
std::vector<std::string> committedFiles(const fs::path& checkout)
{
    const std::string listing =
        run({"git", "-C", checkout.string(), "ls-tree", "-r", "-z", "--name-only", "HEAD"}).out;
    std::vector<std::string> files;
    for (std::size_t at = 0, end; (end = listing.find('\0', at)) != std::string::npos; at = end + 1)
        files.push_back(listing.substr(at, end - at));
    std::sort(files.begin(), files.end());
    return files;
}

// Whether an archive's members come in name order, each folder's entries
// in the order of their names' bytes, as tar --sort=name packs them,
// however the file system listed them; where they do not, the first out of
// order.
testing::AssertionResult membersInNameOrder(const std::string& archive)
{
    const Outcome listing = run({"tar", "-tzf", archive});
    if (listing.status != 0)
        return testing::AssertionFailure() << listing.err;
    const auto partsOf = [](const std::string& name) {
        std::vector<std::string> parts;
        std::istringstream words(name);
        for (std::string part; std::getline(words, part, '/');)
            parts.push_back(part);
        return parts;
    };
    const std::vector<std::string> names = linesOf(listing.out);
    if (names.size() < 2)
        return testing::AssertionFailure() << "too few members to tell: " << listing.out;
    for (std::size_t i = 1; i < names.size(); ++i)
        if (!(partsOf(names[i - 1]) < partsOf(names[i])))
            return testing::AssertionFailure() << names[i - 1] << " before " << names[i];
    return testing::AssertionSuccess();
}

TEST_F(Build, PacksTheLastCommitOrTheUnpackedTree)
{
    // From git, the files of the last commit; in a tree unpacked from the
    // tarball, the tree's files but its build trees; either way with the
    // release date and the RPM spec that packing writes.
    const std::string prefix = "quendal-" + version + "/";
    const bool inGit = run({"git", "-C", SOURCE_DIR, "rev-parse", "--show-toplevel"}).status == 0;
    std::set<std::string> files = {"SOURCE_DATE_EPOCH", "quendal.spec"};
    if (inGit) {
        for (const std::string& file : committedFiles(SOURCE_DIR))
            files.insert(file);
    } else {
        auto entry = fs::recursive_directory_iterator(SOURCE_DIR);
        for (; entry != fs::recursive_directory_iterator(); ++entry)
            if (entry->is_directory() && fs::exists(entry->path() / "CMakeCache.txt"))
                entry.disable_recursion_pending();
            else if (!entry->is_directory() || entry->is_symlink())
                files.insert(entry->path().lexically_relative(SOURCE_DIR).string());
    }
    std::vector<std::string> expected;
    for (const std::string& file : files)
        expected.push_back(prefix + file);
    std::vector<std::string> names;
    const std::regex member("[^ ]+ [^ ]+ +[0-9]+ [^ ]+ [^ ]+ (.*)");
    for (const std::string& line : membersOf(tarball)) {
        std::smatch parts;
        if (std::regex_match(line, parts, member) && line[0] != 'd')
            names.push_back(parts[1]);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(membersInNameOrder(tarball));
    expectMembersOwnedByRootAndDated(tarball, SOURCE_DATE_EPOCH);
    EXPECT_EQ(run({"tar", "-xzOf", tarball, prefix + "SOURCE_DATE_EPOCH"}).out,
              SOURCE_DATE_EPOCH "\n");
    EXPECT_EQ(fs::path(tarball).filename(), "quendal-" + version + ".tar.gz");
    EXPECT_TRUE(hasTarget(BINARY_DIR, "package_source"));
}

TEST_F(Build, PacksEveryFileWhateverItsNameAndNothingNotCommitted)
{
    // A small repository with the names that git quotes and that CMake
    // splits lists at, an executable, and a link; packed from a worktree of
    // it, whose .git is a file, with changes that are not committed.
    const fs::path repository = folder / "repository";
    const std::string names[] = {"plain.txt",       "NOTES-\u00fcn\u00ef.txt", "say \"hi\".txt",
                                 "back\\slash.txt", "tab\there.txt",           "new\nline.txt",
                                 "semi;colon.txt",  "it's $HOME.txt"};
    fs::create_directories(repository / "extra");
    fs::create_directories(repository / "tools");
    for (const std::string& name : names)
        std::ofstream(repository / name) << name << '\n';
    std::ofstream(repository / "tools/run") << "#!/bin/sh\n";
    // What the packing reads to write quendal.spec.
    for (const std::string file : {"doc/changelog", "packaging/rpm/quendal.spec.in"}) {
        fs::create_directories((repository / file).parent_path());
        fs::copy_file(fs::path(SOURCE_DIR) / file, repository / file);
    }
    fs::permissions(repository / "tools/run", fs::perms::owner_exec, fs::perm_options::add);
    fs::create_symlink("../plain.txt", repository / "extra/link.md");
    ASSERT_EQ(git(repository, {"init", "-q"}).status, 0);
    ASSERT_EQ(git(repository, {"add", "-A"}).status, 0);
    ASSERT_EQ(git(repository, {"commit", "-q", "-m", "files"}).status, 0);
    const fs::path sources = folder / "work tree";
    ASSERT_EQ(git(repository, {"worktree", "add", "-q", "--detach", sources.string()}).status, 0);
    ASSERT_TRUE(fs::is_regular_file(sources / ".git"));
    std::ofstream(sources / "plain.txt") << "not committed\n";
    std::ofstream(sources / "untracked.txt") << "not tracked\n";
    fs::remove(sources / "semi;colon.txt");

    const fs::path packed = folder / "packed.tar.gz";
    const Outcome made =
        run({CMAKE_COMMAND, "-DSOURCE_DIR=" + sources.string(), "-DTARBALL=" + packed.string(),
             "-DPREFIX=top", "-DVERSION=9.9.9", "-DEPOCH=1234567890", "-DSAY=ON", "-P",
             SOURCE_DIR "/cmake/source_tarball.cmake"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(contains(made.err, "The changes that are not committed are not in it")) << made.err;
    EXPECT_TRUE(contains(made.err, "plain.txt")) << made.err;

    expectMembersOwnedByRootAndDated(packed.string(), "1234567890");
    const fs::path unpacked = folder / "unpacked";
    fs::create_directories(unpacked);
    ASSERT_EQ(run({"tar", "-C", unpacked.string(), "-xzf", packed.string()}).status, 0);
    std::vector<std::string> expected = committedFiles(repository);
    expected.insert(expected.begin(), {"SOURCE_DATE_EPOCH", "quendal.spec"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesBelow(unpacked / "top"), expected);
    EXPECT_EQ(readFile(unpacked / "top/plain.txt"), "plain.txt\n");
    EXPECT_EQ(readFile(unpacked / "top/semi;colon.txt"), "semi;colon.txt\n");
    EXPECT_EQ(fs::read_symlink(unpacked / "top/extra/link.md"), "../plain.txt");
    EXPECT_EQ(fs::status(unpacked / "top/tools/run").permissions() & fs::perms::all,
              fs::perms(0755));
}

// The names of the files in a .tar.gz, below its top folder, sorted.
std::vector<std::string> filesIn(const std::string& archive)
{
    std::vector<std::string> names;
    for (const std::string& line : linesOf(run({"tar", "-tzf", archive}).out))
        if (!line.ends_with("/"))
            names.push_back(line.substr(line.find('/') + 1));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Build, PacksTheSameMembersWhoeverPacksAndWhereverTheSourcesAre)
{
    // A small repository, group-writable as some checkouts are, with a file
    // that is not tracked; packed as a user other than root where the tests
    // run as root, under a strict umask.
    const fs::path repository = folder / "repository";
    fs::create_directories(repository / "tools");
    std::ofstream(repository / "plain.txt") << "plain\n";
    std::ofstream(repository / "tools/run") << "#!/bin/sh\n";
    fs::permissions(repository / "tools/run", fs::perms::owner_exec, fs::perm_options::add);
    for (const std::string file : {"doc/changelog", "packaging/rpm/quendal.spec.in"}) {
        fs::create_directories((repository / file).parent_path());
        fs::copy_file(fs::path(SOURCE_DIR) / file, repository / file);
    }
    ASSERT_EQ(git(repository, {"init", "-q"}).status, 0);
    ASSERT_EQ(git(repository, {"add", "-A"}).status, 0);
    ASSERT_EQ(git(repository, {"commit", "-q", "-m", "files"}).status, 0);
    std::ofstream(repository / "untracked.txt") << "not tracked\n";
    ASSERT_EQ(run({"chmod", "-R", "g+w", repository.string()}).status, 0);

    // The same files outside git, beside two build trees, and inside the
    // checkout of another repository, whose own files must stay out.
    const fs::path unpacked = folder / "unpacked";
    const fs::path outer = folder / "outer";
    const fs::path nested = outer / "sources" / "quendal";
    for (const fs::path& copy : {unpacked, nested}) {
        fs::create_directories(copy);
        for (const std::string& file : committedFiles(repository)) {
            fs::create_directories((copy / file).parent_path());
            fs::copy_file(repository / file, copy / file);
        }
    }
    for (const std::string tree : {"out", "build-arm64"}) {
        fs::create_directories(unpacked / tree);
        std::ofstream(unpacked / tree / "CMakeCache.txt") << "# a build tree\n";
    }
    std::ofstream(outer / "outer.txt") << "the outer repository's\n";
    ASSERT_EQ(git(outer, {"init", "-q"}).status, 0);
    ASSERT_EQ(git(outer, {"add", "outer.txt"}).status, 0);
    ASSERT_EQ(git(outer, {"commit", "-q", "-m", "outer"}).status, 0);
    std::vector<std::string> files = committedFiles(repository);
    files.insert(files.begin(), {"SOURCE_DATE_EPOCH", "quendal.spec"});
    std::sort(files.begin(), files.end());
    fs::create_directory_symlink(repository, folder / "link");

    const fs::path packed = folder / "packed";
    fs::create_directories(packed);
    // The packing's scripts, where the other user can read them.
    fs::copy(fs::path(SOURCE_DIR) / "cmake", folder / "cmake", fs::copy_options::recursive);
    std::vector<std::string> packer = {"sh", "-c", "umask 077 && exec \"$@\"", "sh"};
    if (geteuid() == 0) {
        fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
        ASSERT_EQ(run({"chown", "-R", "nobody:nogroup", folder.string()}).status, 0);
        packer.insert(packer.begin(),
                      {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    }
    const std::pair<fs::path, const char*> cases[] = {
        {repository, "checkout"},
        {folder / "link", "checkout through a link"},
        {unpacked, "outside git"},
        {nested, "inside another checkout"},
    };
    for (const auto& [sources, what] : cases) {
        const std::string tarball = (packed / (std::string(what) + ".tar.gz")).string();
        const Outcome made = run(joined(
            packer, {CMAKE_COMMAND, "-DSOURCE_DIR=" + sources.string(), "-DTARBALL=" + tarball,
                     "-DPREFIX=top", "-DVERSION=9.9.9", "-DEPOCH=1234567890", "-P",
                     (folder / "cmake/source_tarball.cmake").string()}));
        ASSERT_EQ(made.status, 0) << what << ": " << made.err;
        EXPECT_EQ(filesIn(tarball), files) << what;
        EXPECT_TRUE(membersInNameOrder(tarball)) << what;
        expectMembersOwnedByRootAndDated(tarball, "1234567890");
    }
}

TEST_F(Build, MakesTheSourceTarballAgainOnlyWhenTheCommitChanges)
{
    // A checkout of the sources of its own, configured for nothing but the
    // tarball.
    const fs::path sources = folder / "sources";
    ASSERT_TRUE(copySources(sources.string()));
    // A repository of its own: a worktree's .git would lead into the sources'.
    if (!fs::is_directory(sources / ".git")) {
        fs::remove(sources / ".git");
        ASSERT_EQ(git(sources, {"init", "-q"}).status, 0);
        ASSERT_EQ(git(sources, {"add", "-A"}).status, 0);
        ASSERT_EQ(git(sources, {"commit", "-q", "-m", "sources"}).status, 0);
    }
    const fs::path tree = folder / "tree";
    ASSERT_EQ(run(configureCommand(sources.string(), tree.string(),
                                   {"-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS="}))
                  .status,
              0);
    const fs::path packed = tree / ("quendal-" + version + ".tar.gz");
    const auto build = [&] {
        const Outcome built =
            run({CMAKE_COMMAND, "--build", tree.string(), "--target", "source_tarball"});
        EXPECT_EQ(built.status, 0) << built.out << built.err;
    };
    const auto members = [&] {
        const fs::path unpacked = folder / "unpacked";
        fs::remove_all(unpacked);
        fs::create_directories(unpacked);
        EXPECT_EQ(run({"tar", "-C", unpacked.string(), "-xzf", packed.string()}).status, 0);
        return unpacked / ("quendal-" + version);
    };
    build();
    const auto made = fs::last_write_time(packed);
    const std::string first = readFile(packed);

    // A file deleted, not committed: the build goes on, the tarball stays.
    fs::remove(sources / "bench/startup");
    build();
    EXPECT_EQ(fs::last_write_time(packed), made) << "made again for nothing";
    EXPECT_TRUE(readFile(packed) == first);

    // Committed, with an edit, a file made executable and a new file.
    std::ofstream(sources / "doc/TRY.BAT", std::ios::app) << "REM edited\r\n";
    fs::permissions(sources / "LICENSE", fs::perms::owner_exec, fs::perm_options::add);
    std::ofstream(sources / "doc/NEW.TXT") << "new\n";
    ASSERT_EQ(git(sources, {"add", "doc/NEW.TXT"}).status, 0);
    ASSERT_EQ(git(sources, {"commit", "-q", "-a", "-m", "changed"}).status, 0);
    build();
    const fs::path top = members();
    EXPECT_EQ(readFile(top / "doc/NEW.TXT"), "new\n");
    EXPECT_FALSE(fs::exists(top / "bench/startup"));
    EXPECT_TRUE(readFile(top / "doc/TRY.BAT").ends_with("REM edited\r\n"));
    EXPECT_EQ(fs::status(top / "LICENSE").permissions() & fs::perms::all, fs::perms(0755));
}

TEST_F(Build, BuildsAndPassesItsTestsFromTheSourceTarball)
{
    // Unpacked where no git checkout is, so that the build takes its dates
    // from the changelog; built with this build's generator and compiler.
    ASSERT_EQ(run({"tar", "-C", folder.string(), "-xzf", tarball}).status, 0);
    const fs::path sources = folder / ("quendal-" + version);
    ASSERT_NE(run({"git", "-C", sources.string(), "rev-parse"}).status, 0) << "inside git";

    const fs::path tree = sources / "build";
    const std::string script =
        "set -e; cmake -S \"$1\" -B \"$2\" -G \"$3\" -DCMAKE_CXX_COMPILER=\"$4\" "
        "-DBUILD_TESTING=ON -DQUENDAL_LINUX_CPUS=;"
        "cmake --build \"$2\";"
        "ctest --test-dir \"$2\" -L 'unit|linux' --no-tests=error";
    const Outcome built =
        run({"env", "-u", "SOURCE_DATE_EPOCH", "sh", "-c", script, "sh", sources.string(),
             tree.string(), CMAKE_GENERATOR_NAME, CXX_COMPILER});
    ASSERT_EQ(built.status, 0) << endOf(built.out, 4000) << built.err;
    EXPECT_TRUE(contains(built.out, "100% tests passed")) << built.out;
    EXPECT_TRUE(readFile(tree / "quendal") == readFile(BUILT_QUENDAL))
        << "quendal from the tarball differs from quendal from git";
}

// The line that builds a program of another platform, as the build's tool
// would run it, without its sources and its output: its compiler and flags.
std::vector<std::string> flagsThatBuild(const std::string& target)
{
    const Outcome commands = std::string(CMAKE_GENERATOR_NAME).find("Ninja") != std::string::npos
                                 ? run({"ninja", "-C", BINARY_DIR, "-t", "commands", target})
                                 : run({"make", "-n", "-B", "-C", BINARY_DIR, target});
    EXPECT_EQ(commands.status, 0) << commands.err;
    std::vector<std::string> flags;
    for (const std::string& line : linesOf(commands.out)) {
        if (!contains(line, "SOURCE_DATE_EPOCH=") || !contains(line, " -o "))
            continue;
        std::istringstream words(line.substr(line.find("SOURCE_DATE_EPOCH=")));
        // Words with a blank come quoted, as the shell takes them.
        for (std::string word; words >> std::quoted(word);)
            if (word == "-o")
                words >> std::quoted(word); // the output
            else if (!word.ends_with(".cpp"))
                flags.push_back(word);
    }
    return flags;
}

TEST_F(Build, BuildsEachSweepAsItsProgram)
{
    // So that the sweep holds the calculation as the program has it.
    const std::pair<std::string, std::string> pairs[] = {{"quendal_com", "sweep_com"},
                                                         {"quendal_exe", "sweep_exe"},
                                                         {"quendal_exe32", "sweep_exe32"},
                                                         {"quendal_static", "static_sweep"}};
    int compared = 0;
    for (const auto& [program, sweep] : pairs) {
        if (!hasTarget(BINARY_DIR, program))
            continue;
        const std::vector<std::string> flags = flagsThatBuild(program);
        EXPECT_FALSE(flags.empty()) << "no line builds " << program;
        EXPECT_EQ(flagsThatBuild(sweep), flags) << sweep << " against " << program;
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << "no program of another platform was built: apt-get install " DOS_PACKAGES
                        " " WINDOWS_PACKAGES;
}

// A tree of the test's own with what an install puts in, and its install
// and removal as a user or a packager runs them.
class Install : public Build {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run(configureCommand(SOURCE_DIR, tree.string(),
                                       {"-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS="}))
                      .status,
                  0);
        const Outcome built = run({CMAKE_COMMAND, "--build", tree.string(), "--target", "quendal",
                                   "man_page", "debian_changelog"});
        ASSERT_EQ(built.status, 0) << built.out << built.err;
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

    const fs::path tree = folder / "tree";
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

    // Nothing recorded, nothing removed.
    const Outcome again = uninstall();
    EXPECT_NE(again.status, 0);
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
        {"apps[v2", "apps[v2"},
        {"apps]v2", "apps]v2"},
        {"apps[ab]v2", "apps[ab]v2"},
        {"apps%v2", "apps%v2"},
        {"apps\tv2", "apps\tv2"},
        {"apps v2 ", "apps v2"}, // CMake drops a blank at the end
    };
    for (const Case& c : cases) {
        const fs::path base = folder / "prefixes";
        const fs::path prefix = base / c.prefix;
        const std::vector<fs::path> others = {base / "apps", base / "v2"};
        fs::remove_all(base);
        put(others);
        const std::string shown = std::regex_replace(prefix.string(), std::regex("\n"), "\\n");
        const Outcome installed = install(prefix.string());
        if (c.into.empty()) {
            EXPECT_NE(installed.status, 0) << shown;
            EXPECT_TRUE(contains(installed.err, "quendal is not installed below a path with a ;"))
                << shown << ": " << installed.err;
            EXPECT_EQ(filesBelow(base), (std::vector<std::string>{"apps", "v2"})) << shown;
        } else {
            EXPECT_EQ(installed.status, 0) << shown << ": " << installed.err;
            EXPECT_EQ(filesBelow(base / c.into), quendalsFiles) << shown;
            EXPECT_EQ(readFile(base / c.into / "bin/quendal"), readFile(tree / "quendal")) << shown;
        }
        const Outcome removed = uninstall();
        EXPECT_EQ(removed.status != 0, c.into.empty())
            << shown << ": " << removed.out << removed.err;
        EXPECT_EQ(filesBelow(base), (std::vector<std::string>{"apps", "v2"})) << shown;
        expectUntouched(others);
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
