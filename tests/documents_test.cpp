// SPDX-License-Identifier: MIT
// What the documents show, done as a reader would do it: the README's
// commands run as written, the batch files of the README, the man page and
// both README.TXT files run in DOSBox and under Wine, and what they say of
// the version, the Windows and the C library checked against what was built.

#include "build_tree.h"
#include "documents.h"
#include "dosbox.h"
#include "faketime.h"
#include "files.h"
#include "linux_builds.h"
#include "packages.h"
#include "process.h"
#include "project.h"
#include "report_text.h"
#include "scratch.h"
#include "text.h"
#include "tools.h"
#include "wine.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The README's commands, each run as written in a folder of the test's own.
class Readme : public testing::Test {
protected:
    // A shell command run in the sources, as the README's commands are.
    static Outcome inSources(const std::string& command)
    {
        return run({"sh", "-c", "cd \"$0\" && " + command, SOURCE_DIR});
    }

    // A README command that configures a tree, "build" unless named, made to
    // configure a tree of the test's own instead.
    std::string inOwnTree(std::string command, const std::string& readmeTree = "build") const
    {
        const std::string option = " -B " + readmeTree + " ";
        const std::size_t at = command.find(option);
        EXPECT_NE(at, std::string::npos) << command;
        if (at != std::string::npos)
            command.replace(at, option.size(), " -B '" + (folder / "tree").string() + "' ");
        return command;
    }

    ScratchFolder scratch;
    const fs::path folder = scratch.path();
};

TEST_F(Readme, FirstCommandSaysWhatItNeedsAndFailsWithoutIt)
{
    // Said just above it, where a newcomer reads it first; and without
    // CMake the line ends with the shell's status, not with quendal's.
    const std::string readme = readFile(SOURCE_DIR "/README.md");
    const std::string line = documentedLine(SOURCE_DIR "/README.md", "cmake -S . -B build ");
    ASSERT_NE(line, "") << "the README shows no first command";
    const std::size_t at = readme.find("\n\n    " + line + "\n");
    ASSERT_NE(at, std::string::npos);
    const std::string above =
        readme.substr(readme.rfind("\n\n", at - 1) + 2, at - readme.rfind("\n\n", at - 1) - 2);
    EXPECT_TRUE(
        contains(std::regex_replace(above, std::regex("\\s+"), " "), "apt-get install cmake g++"))
        << above;
    const Outcome without = run({"env", "PATH=" + (folder / "no tools").string(), "/bin/sh", "-c",
                                 "cd \"$0\" && " + line, folder.string()});
    EXPECT_EQ(without.status, 127) << without.out << without.err;
    EXPECT_FALSE(contains(without.out, "exit status")) << without.out;
}

TEST_F(Readme, CpuListBuildsThoseCpus)
{
    const std::string line =
        documentedLine(SOURCE_DIR "/HACKING.md", "cmake -S . -B build -DQUENDAL_LINUX_CPUS=\"");
    ASSERT_NE(line, "") << "HACKING.md shows no list of CPUs";
    const Outcome configured = inSources(inOwnTree(line));
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    std::smatch asked;
    ASSERT_TRUE(std::regex_search(line, asked, std::regex("QUENDAL_LINUX_CPUS=\"([^\"]*)\"")));
    std::vector<std::string> cpus = wordsOf(asked[1].str());
    std::sort(cpus.begin(), cpus.end());
    EXPECT_EQ(crossBuildsOf(folder / "tree"), cpus);
}

TEST_F(Readme, CrossBuildSaysWhyItHasNoTests)
{
    const std::string line = documentedLine(SOURCE_DIR "/HACKING.md",
                                            "cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=");
    ASSERT_NE(line, "") << "HACKING.md shows no cross build";
    const Outcome configured = inSources(inOwnTree(line, "build-arm64"));
    if (configured.status != 0 && contains(configured.err, "CMAKE_CXX_COMPILER"))
        GTEST_SKIP() << "no compiler for " << line << ": install what its toolchain file names";
    ASSERT_EQ(configured.status, 0) << configured.err;
    EXPECT_TRUE(contains(configured.out, "The tests are off in a cross build")) << configured.out;
    EXPECT_FALSE(contains(configured.out, "GoogleTest is missing")) << configured.out;
}

TEST_F(Readme, FakeTimeLinesTellThatDate)
{
    // Run where the README's build is "build".
    fs::create_directory_symlink(BINARY_DIR, folder / "build");
    const std::string report = reportOf("Sat  12/21/2024", 6);
    const std::pair<std::string, std::string> lines[] = {
        {SOURCE_DIR "/README.md", "faketime '2024-12-21 12:00:00' build/quendal"},
        {SOURCE_DIR "/HACKING.md", "faketime '2024-12-21 12:00:00' qemu-aarch64 "},
        {SOURCE_DIR "/HACKING.md", "faketime '2024-12-21 12:00:00' qemu-x86_64 "},
    };
    for (const auto& [document, start] : lines) {
        const std::string line = documentedLine(document, start);
        ASSERT_NE(line, "") << document << " shows no " << start;
        const std::string program = line.substr(line.rfind(' ') + 1);
        if (!fs::exists(folder / program))
            GTEST_SKIP() << program
                         << " was not built: its compiler or its musl is missing, "
                            "or QUENDAL_LINUX_CPUS leaves its CPU out";
        const Outcome outcome = run({"sh", "-c", "cd \"$0\" && " + line, folder.string()});
        EXPECT_EQ(outcome.out, report) << line;
        EXPECT_EQ(outcome.status, 6) << line;
    }
}

TEST_F(Readme, InstalledProgramLineTestsThatProgram)
{
    // HACKING.md's line, run where its build is this one: on a copy of
    // quendal installed in the test's folder it passes, and on a program
    // that is no quendal there it fails, so it tested the one named.
    const std::string documented =
        documentedLine(SOURCE_DIR "/HACKING.md", "QUENDAL=/usr/bin/quendal JOBS=");
    ASSERT_NE(documented, "") << "HACKING.md shows no run on an installed quendal";
    fs::create_directory_symlink(BINARY_DIR, folder / "build");
    // Both copied before either runs: a copy still open for writing in one
    // run's processes could not be started by the other's.
    const auto install = [&](const fs::path& program, const std::string& prefix) {
        const fs::path installed = folder / prefix / "bin/quendal";
        fs::create_directories(installed.parent_path());
        fs::copy_file(program, installed);
        std::string line = documented;
        line.replace(line.find("/usr/bin/quendal"), 16, installed.string());
        return line;
    };
    const std::string onQuendalLine = install(BUILT_QUENDAL, "usr");
    // Those of the named program alone, which the other CPUs' builds are not.
    const std::string notQuendalLine = install("/bin/true", "other") + " -R '/native '";
    const auto runLine = [&](const std::string& line) {
        return run({"sh", "-c", "cd \"$0\" && " + line, folder.string()});
    };
    auto notQuendal = std::async(std::launch::async, [&] { return runLine(notQuendalLine); });
    const Outcome onQuendal = runLine(onQuendalLine);
    EXPECT_EQ(onQuendal.status, 0) << onQuendal.out << onQuendal.err;
    EXPECT_TRUE(contains(onQuendal.out, "100% tests passed")) << onQuendal.out;
    EXPECT_NE(notQuendal.get().status, 0) << "the tests did not run the program named";
}

TEST_F(Readme, RemovalTakesWhatTheInstallPutAndNothingElse)
{
    // The README's install into a prefix with a blank, beside files of
    // others, and its removal, as written, in a tree of the test's own.
    const fs::path tree = folder / "work/build";
    const Outcome made = makeInstallableTree(tree.string());
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    const fs::path prefix = folder / "my prefix";
    const std::vector<fs::path> others = {folder / "my", prefix / "bin/other",
                                          prefix / "share/doc/other/copyright"};
    for (const fs::path& other : others) {
        fs::create_directories(other.parent_path());
        std::ofstream(other) << "not quendal's\n";
    }

    std::string install =
        documentedLine(SOURCE_DIR "/README.md", "cmake --install build --prefix /usr/local");
    ASSERT_NE(install, "") << "the README shows no install";
    install.replace(install.find("/usr/local"), 10, "'" + prefix.string() + "'");
    const std::string remove =
        documentedLine(SOURCE_DIR "/README.md", "cmake --build build --target uninstall");
    ASSERT_NE(remove, "") << "the README shows no removal";
    const auto inWork = [&](const std::string& line) {
        return run({"sh", "-c", "cd \"$0\" && " + line, (folder / "work").string()});
    };
    const Outcome installed = inWork(install);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    const std::vector<fs::path> quendals = {
        prefix / "bin/quendal", prefix / "share/man/man1/quendal.1.gz",
        prefix / "share/doc/quendal/copyright", prefix / "share/doc/quendal/changelog.gz"};
    // quendal's four files, and nothing of the Debian package's own.
    EXPECT_EQ(
        filesBelow(prefix),
        (std::vector<std::string>{"bin/other", "bin/quendal", "share/doc/other/copyright",
                                  "share/doc/quendal/changelog.gz", "share/doc/quendal/copyright",
                                  "share/man/man1/quendal.1.gz"}));

    const Outcome removed = inWork(remove);
    EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
    for (const fs::path& file : quendals)
        EXPECT_FALSE(fs::exists(file)) << file << " is still there";
    EXPECT_FALSE(fs::exists(prefix / "share/doc/quendal")) << "its emptied folder is still there";
    for (const fs::path& other : others)
        EXPECT_EQ(readFile(other), "not quendal's\n") << other;
}

// The tests that CTest would run for a selection of a tree's, by running it
// with -N, which lists them and runs none; 0 when it selects none or fails.
int testsSelected(const std::string& ctestCommand, const fs::path& folder)
{
    const Outcome listed =
        run({"sh", "-c", "cd \"$0\" && " + ctestCommand + " -N", folder.string()});
    std::smatch total;
    if (listed.status != 0 ||
        !std::regex_search(listed.out, total, std::regex("Total Tests: (\\d+)")))
        return 0;
    return std::stoi(total[1]);
}

TEST(Documents, GuidesSelectTestsThatThereAre)
{
    // Each ctest line of the guides, run where its build is this one, and
    // each label that their tables name, selects some test of this build.
    const ScratchFolder scratch;
    fs::create_directory_symlink(BINARY_DIR, scratch.path() / "build");
    // Each gives the builds of the tests as many jobs as ctest runs tests at
    // once, and fails where it selects none.
    const std::regex ctestLine("^    ([A-Z]+=[^ ]+ )*ctest --test-dir build .*");
    const std::regex jobs(" JOBS=([0-9]+) .* -j ([0-9]+) ");
    for (const char* guide : {SOURCE_DIR "/HACKING.md", SOURCE_DIR "/tests/README.md"})
        for (const std::string& line : linesOf(readFile(guide)))
            if (std::regex_match(line, ctestLine)) {
                EXPECT_GT(testsSelected(line.substr(4), scratch.path()), 0)
                    << guide << ": " << line;
                std::smatch given;
                EXPECT_TRUE(std::regex_search(line, given, jobs) && given[1] == given[2])
                    << guide << ": " << line;
                EXPECT_TRUE(contains(line, " --no-tests=error")) << guide << ": " << line;
            }
    const std::vector<std::string> labels[] = {
        wordsOfColumn(SOURCE_DIR "/HACKING.md", "run"),
        wordsOfColumn(SOURCE_DIR "/tests/README.md", "label")};
    for (const std::vector<std::string>& named : labels) {
        EXPECT_FALSE(named.empty()) << "no table of labels";
        for (const std::string& label : named)
            EXPECT_GT(testsSelected("ctest --test-dir build -L '^" + label + "$'", scratch.path()),
                      0)
                << label;
    }
}

TEST(Documents, InnerLoopNamesEveryFileThatAChangeCanFailTestsOf)
{
    // HACKING.md's inner loop has a row for each file of the program, the
    // build and the tests' helpers (a concern's own tests carry its label),
    // by its path or a pattern of the shell's.
    const std::vector<std::string> named = wordsOfColumn(SOURCE_DIR "/HACKING.md", "you changed");
    std::vector<std::string> files = {"CMakeLists.txt"};
    for (const char* folder : {"src", "cmake", "scripts", "tests"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(SOURCE_DIR) / folder))
            if (entry.is_regular_file() && !entry.path().filename().string().ends_with("_test.cpp"))
                files.push_back(entry.path().lexically_relative(SOURCE_DIR).string());
    for (const std::string& file : files)
        EXPECT_TRUE(std::any_of(named.begin(), named.end(),
                                [&file](const std::string& pattern) {
                                    return fnmatch(pattern.c_str(), file.c_str(), FNM_PATHNAME) ==
                                           0;
                                }))
            << "HACKING.md's inner loop has no row for " << file;
}

// Each run that a document shows, its lines as quendal writes them on the
// example's date, its indent and the CR of each line end aside: a line
// that starts "Today is " (man's \- read as -), with the banner before it
// where the example shows one, and the day number after it. A document
// added to doc/ is read too.
TEST(Documents, ShowWhatQuendalWritesOnTheirExamplesDates)
{
    SKIP_WITHOUT("faketime");
    std::vector<fs::path> documents = {SOURCE_DIR "/README.md"};
    for (const auto& entry : fs::directory_iterator(SOURCE_DIR "/doc"))
        documents.push_back(entry.path());
    const std::regex dated("Today is ([A-Z][a-z][a-z])  ([0-9]+)/([0-9]+)/([0-9]+)");
    const auto shown = [](std::string line) {
        line.erase(0, line.find_first_not_of(' '));
        return std::regex_replace(line, std::regex("\\\\-"), "-");
    };
    std::set<std::string> showingARun;
    for (const fs::path& document : documents) {
        const std::vector<std::string> lines = linesOf(readFile(document));
        for (std::size_t at = 1; at + 1 < lines.size(); ++at) {
            const std::string line = shown(lines[at]);
            if (!line.starts_with("Today is "))
                continue;
            showingARun.insert(document.filename().string());
            // The day that the example names, or, where it shows no date,
            // one that quendal cannot tell: noon of the year 2^31.
            std::smatch date;
            const std::string fakeTime =
                std::regex_search(line, date, dated)
                    ? "@" + date[4].str() + "-" + date[2].str() + "-" + date[3].str() + " 12:00:00"
                    : offsetTo(67767976233576000);
            const Outcome ran = runQuendal(fakeTime, "UTC0");
            std::vector<std::string> written;
            for (const std::string& each : linesOf(ran.out))
                written.push_back(shown(each));
            ASSERT_EQ(written.size(), 3u) << ran.out;
            const std::string before = shown(lines[at - 1]);
            std::vector<std::string> example = {line, shown(lines[at + 1])};
            if (!before.empty() && !before.starts_with("."))
                example.insert(example.begin(), before);
            else
                written.erase(written.begin());
            EXPECT_EQ(example, written) << document << ", line " << at + 1;
        }
    }
    for (const char* document :
         {"README.md", "quendal.1", "README.TXT.in", "FREEDOS.TXT.in", "README.static.in"})
        EXPECT_TRUE(showingARun.contains(document)) << document << " shows no run";
}

TEST(Documents, ManPageFitsEightyColumns)
{
    SKIP_WITHOUT("man");
    const Outcome shown =
        run({"env", "MANWIDTH=80", "LC_ALL=C.UTF-8", "man", "-l", SOURCE_DIR "/doc/quendal.1"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "") << "man warns";
    EXPECT_TRUE(contains(shown.out, "EXIT STATUS")) << shown.out;
    for (const std::string& line : linesOf(shown.out)) {
        // Columns, as characters: the bytes that start one in UTF-8.
        const auto columns = std::count_if(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        });
        EXPECT_LE(columns, 80) << line;
    }
}

TEST(Documents, NameTheProjectsVersion)
{
    const std::string man = readFile(SOURCE_DIR "/doc/quendal.1");
    EXPECT_TRUE(std::regex_search(
        man, std::regex("\n\\.TH QUENDAL 1 [-0-9]+ \"quendal " +
                        std::regex_replace(version, std::regex("\\."), "\\.") + "\"")))
        << "the man page's .TH line";
    EXPECT_TRUE(readFile(SOURCE_DIR "/doc/changelog").starts_with("quendal (" + version + ") "))
        << "the changelog's newest entry";
    EXPECT_TRUE(
        contains(readFile(SOURCE_DIR "/packaging/arch/PKGBUILD"), "\npkgver=" + version + "\n"))
        << "the PKGBUILD's pkgver";
    // The packages' and the tarball's names, as the guides give them.
    const std::regex named("quendal[-_]([0-9]+\\.[0-9]+\\.[0-9]+)");
    for (const char* guide :
         {SOURCE_DIR "/README.md", SOURCE_DIR "/packaging/README.md", SOURCE_DIR "/HACKING.md"}) {
        const std::string text = readFile(guide);
        for (auto name = std::sregex_iterator(text.begin(), text.end(), named);
             name != std::sregex_iterator(); ++name)
            EXPECT_EQ((*name)[1].str(), version) << guide << ": " << name->str();
    }
}

// What every toolchain file says of a variable, by CPU.
std::map<std::string, std::string> toolchainsSay(const std::string& variable)
{
    std::map<std::string, std::string> said;
    const std::regex line("(^|\n)set\\(" + variable + " ([^ )]+)");
    for (const auto& entry : fs::directory_iterator(SOURCE_DIR "/cmake/toolchains")) {
        std::smatch value;
        const std::string text = readFile(entry.path());
        if (std::regex_search(text, value, line))
            said[entry.path().stem().string().substr(6)] = value[2];
    }
    return said;
}

TEST(Documents, NameEveryCpuAndItsCompiler)
{
    const std::string readme = readFile(SOURCE_DIR "/README.md");
    const std::string install = documentedLine(SOURCE_DIR "/HACKING.md", "apt-get install g++-");
    const std::vector<std::string> words = wordsOf(install);
    const std::set<std::string> named(words.begin(), words.end());
    const auto compilers = toolchainsSay("QUENDAL_PACKAGES");
    EXPECT_GT(compilers.size(), 1U);
    for (const auto& [cpu, compiler] : compilers) {
        EXPECT_TRUE(std::regex_search(readme, std::regex("\\b" + cpu + "\\b")))
            << "the README's systems do not name " << cpu;
        EXPECT_TRUE(named.contains(compiler)) << "HACKING.md's apt-get line has no " << compiler;
    }
    EXPECT_EQ(named.size(), compilers.size() + 2) << install; // and "apt-get install"
}

TEST(Documents, NameTheCLibraryThatThePackageDependsOn)
{
    const std::string depends = libcDependsOf(BUILT_QUENDAL);
    EXPECT_TRUE(contains(readFile(SOURCE_DIR "/README.md"),
                         "`" + depends.substr(0, depends.size() - 1) + "`"))
        << "the README names the systems it runs on by another Depends than " << depends;
}

TEST(Documents, NameTheWindowsThatEachQuendalExeAsksFor)
{
    const std::pair<const char*, const char*> programs[] = {{QUENDAL_EXE_PATH, MINGW_OBJDUMP},
                                                            {QUENDAL_EXE32_PATH, MINGW32_OBJDUMP}};
    for (const auto& [program, objdump] : programs) {
        if (std::string(program).empty() || std::string(objdump).empty())
            GTEST_SKIP() << "a quendal.exe was not built: apt-get install " WINDOWS_PACKAGES
                            " " WINDOWS32_PACKAGES;
        const Outcome dump = run({objdump, "-p", program});
        const std::string asked = windowsVersionAskedFor(dump.out);
        ASSERT_NE(asked, "") << dump.out;
        const std::string windows = "Windows " + asked;
        for (const std::string document : {SOURCE_DIR "/README.md", README_TXT_PATH})
            EXPECT_NE(readFile(document).find(windows), std::string::npos)
                << windows << " in " << document;
    }
}

class DocumentsInDosBox : public DosBox {};
class DocumentedBatchInDosBox : public DosBox, public testing::WithParamInterface<const char*> {};

TEST_P(DocumentedBatchInDosBox, TakesTheBranchOfTheDay)
{
    expectBranchesOf(documentedBatch(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(In, DocumentedBatchInDosBox, testing::ValuesIn(documentsWithABatchFile),
                         nameOfDocument);

TEST_F(DocumentsInDosBox, TryBatLeavesTheReportAndItsErrorlevel)
{
    const std::string fakeTime = referenceDay;
    fs::copy_file(SOURCE_DIR "/doc/TRY.BAT", drive() / "TRY.BAT");
    runBatch(fakeTime, batch({"@ECHO OFF", "CALL TRY.BAT"}));
    EXPECT_EQ(onDrive("OUT.TXT"), runQuendal(fakeTime).out + "ERRORLEVEL 6\r\n");
}

TEST_F(DocumentsInDosBox, ReadmesCommandTellsTheFakedDate)
{
    // Run where the README's build and doc are, with quendal.com and TRY.BAT.
    const std::string line =
        documentedLine(SOURCE_DIR "/README.md", "SDL_VIDEODRIVER=dummy faketime");
    ASSERT_NE(line, "") << "the README shows no DOSBox command";
    fs::create_directories(folder / "build");
    fs::create_directories(folder / "doc");
    fs::copy_file(QUENDAL_COM_PATH, folder / "build" / "quendal.com");
    fs::copy_file(SOURCE_DIR "/doc/TRY.BAT", folder / "doc" / "TRY.BAT");
    // Bounded where the line runs it, inside faketime, by a dosbox of the
    // test's own first on PATH.
    fs::create_directories(folder / "bin");
    writeFile(folder / "bin/dosbox", "#!/bin/sh\nexec timeout --foreground -s KILL " +
                                         std::to_string(dosboxSeconds) +
                                         " /usr/bin/dosbox \"$@\"\n");
    fs::permissions(folder / "bin/dosbox", fs::perms::owner_exec, fs::perm_options::add);
    const Outcome outcome =
        run({"sh", "-c", "cd \"$0\" && PATH=\"$0/bin:$PATH\" && " + line, folder.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.ends_with(runQuendal(referenceDay).out + "ERRORLEVEL 6\r\n"))
        << outcome.out;
}

class DocumentedBatchUnderWine : public Wine, public testing::WithParamInterface<const char*> {};

TEST_P(DocumentedBatchUnderWine, TakesTheBranchOfTheDay)
{
    expectBranchesOf(documentedBatch(GetParam()), folder);
}

class ReadmeBatchUnderWine : public Wine {};

TEST_F(ReadmeBatchUnderWine, SaysSoWhereThereIsNoQuendal)
{
    const fs::path empty = folder / "no quendal";
    fs::create_directories(empty);
    std::ofstream(empty / "week.bat", std::ios::binary) << documentedBatch(SOURCE_DIR "/README.md");
    EXPECT_EQ(runAt(referenceDay, {"wine", "cmd", "/c", "week.bat"}, empty).out,
              "No QUENDAL here\r\n");
}

INSTANTIATE_TEST_SUITE_P(In, DocumentedBatchUnderWine, testing::ValuesIn(documentsWithABatchFile),
                         nameOfDocument);

} // namespace
