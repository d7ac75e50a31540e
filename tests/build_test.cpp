// SPDX-License-Identifier: MIT
// The build as a newcomer meets it: configured with the README's own lines,
// with a compiler or GoogleTest missing, and from the source tarball in a
// folder outside git.

#include "documents.h"
#include "process.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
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
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("quendal-build-" + std::to_string(getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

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

    // The targets that a configured tree can build.
    static std::string targetsOf(const fs::path& tree)
    {
        return run({CMAKE_COMMAND, "--build", tree.string(), "--target", "help"}).out;
    }

    fs::path folder;
};

TEST_F(Build, TakesTheCpuListAsTheReadmeWritesIt)
{
    const std::string line =
        documentedLine(SOURCE_DIR "/README.md", "cmake -S . -B build -DQUENDAL_LINUX_CPUS=\"");
    ASSERT_NE(line, "") << "the README shows no list of CPUs";
    const Outcome configured = inSources(inOwnTree(line));
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    const std::string targets = targetsOf(folder / "tree");
    std::smatch asked;
    ASSERT_TRUE(std::regex_search(line, asked, std::regex("QUENDAL_LINUX_CPUS=\"([^\"]*)\"")));
    std::istringstream cpus(asked[1].str());
    for (std::string cpu; cpus >> cpu;)
        EXPECT_TRUE(contains(targets, "quendal_" + cpu + "\n")) << cpu << " in:\n" << targets;
    EXPECT_FALSE(contains(targets, "quendal_armhf\n")) << "armhf was not asked for";
}

TEST_F(Build, NamesACpuItDoesNotKnow)
{
    const Outcome configured = run({CMAKE_COMMAND, "-S", SOURCE_DIR, "-B", (folder / "t").string(),
                                    "-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS=arm64 vax"});
    EXPECT_NE(configured.status, 0);
    const std::string said = std::regex_replace(configured.err, std::regex("\\s+"), " ");
    EXPECT_TRUE(contains(said, "'vax'")) << said;
    EXPECT_TRUE(contains(said, "the CPUs it knows are: arm64 ")) << said;
}

TEST_F(Build, MakesNoZipWithoutItsPrograms)
{
    // The cross compilers hidden from find_program, which searches /usr/bin
    // and /bin; what the Linux build needs is named outright.
    const fs::path tree = folder / "t";
    const Outcome configured =
        run({CMAKE_COMMAND, "-S", SOURCE_DIR, "-B", tree.string(), "-DBUILD_TESTING=OFF",
             "-DQUENDAL_LINUX_CPUS=", "-DCMAKE_IGNORE_PATH=/usr/bin;/bin",
             "-DCMAKE_CXX_COMPILER=/usr/bin/g++", "-DCMAKE_MAKE_PROGRAM=/usr/bin/make",
             "-DCMAKE_AR=/usr/bin/ar", "-DCMAKE_RANLIB=/usr/bin/ranlib",
             "-DCMAKE_STRIP=/usr/bin/strip"});
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    EXPECT_TRUE(contains(configured.out, "quendal-" + version +
                                             "-dos-windows.zip and quendal.zip are not made: "
                                             "quendal.com is not built"))
        << configured.out;

    const Outcome packaged = run({CMAKE_COMMAND, "--build", tree.string(), "--target", "package"});
    ASSERT_EQ(packaged.status, 0) << packaged.out << packaged.err;
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(tree))
        if (entry.path().extension() == ".zip" || entry.path().extension() == ".deb")
            made.push_back(entry.path().extension());
    EXPECT_EQ(made, std::vector<std::string>{".deb"});
}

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
}

TEST_F(Build, SaysWhyACrossBuildHasNoTests)
{
    const std::string line = documentedLine(SOURCE_DIR "/README.md",
                                            "cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=");
    ASSERT_NE(line, "") << "the README shows no cross build";
    const Outcome configured = inSources(inOwnTree(line, "build-arm64"));
    if (configured.status != 0 && contains(configured.err, "aarch64-linux-gnu-g++"))
        GTEST_SKIP() << "no arm64 cross compiler: apt-get install g++-aarch64-linux-gnu";
    ASSERT_EQ(configured.status, 0) << configured.err;
    EXPECT_TRUE(contains(configured.out, "The tests are off in a cross build")) << configured.out;
    EXPECT_FALSE(contains(configured.out, "GoogleTest is missing")) << configured.out;
}

TEST_F(Build, ReadmesFakeTimeLinesTellThatDate)
{
    // Run where the README's build is "build".
    fs::create_directory_symlink(BINARY_DIR, folder / "build");
    const std::string report = "Quendal - today's day of the week\r\nToday is Sat  12/21/2024\r\n"
                               " Day number  6\r\n";
    for (const std::string start : {"faketime '2024-12-21 12:00:00' build/quendal",
                                    "faketime '2024-12-21 12:00:00' qemu-aarch64 "}) {
        const std::string line = documentedLine(SOURCE_DIR "/README.md", start);
        ASSERT_NE(line, "") << "the README shows no " << start;
        if (contains(line, "linux-arm64") && !fs::exists(folder / "build/linux-arm64/quendal"))
            GTEST_SKIP() << "quendal for arm64 was not built";
        const Outcome outcome = run({"sh", "-c", "cd \"$0\" && " + line, folder.string()});
        EXPECT_EQ(outcome.out, report) << line;
        EXPECT_EQ(outcome.status, 6) << line;
    }
}

TEST_F(Build, DatesTheReleaseFromTheEnvironmentThenGitThenTheChangelog)
{
    // The third case in a copy outside git, whose changelog has an older
    // entry below the newest.
    const fs::path outsideGit = folder / "sources";
    fs::create_directories(outsideGit / "doc");
    std::ofstream(outsideGit / "doc/changelog")
        << "quendal (2.0.0) unstable; urgency=medium\n\n  * Newer.\n\n"
           " -- A <a@example.org>  Sat, 02 Jan 2027 03:04:05 +0000\n\n"
           "quendal (1.0.0) unstable; urgency=medium\n\n  * Older.\n\n"
           " -- A <a@example.org>  Tue, 22 Dec 2026 12:00:00 +0000\n";
    const std::string lastCommit = run({"git", "-C", SOURCE_DIR, "log", "-1", "--format=%ct"}).out;
    if (lastCommit.empty())
        GTEST_SKIP() << "the sources are not a git checkout";

    struct Case {
        std::string sources;
        std::string environment;
        std::string chosen;
    };
    const Case cases[] = {
        {SOURCE_DIR, "SOURCE_DATE_EPOCH=1234567890", "1234567890\n"},
        {SOURCE_DIR, "", lastCommit},
        {outsideGit.string(), "", "1798859045\n"}, // 2027-01-02 03:04:05 UTC
        {outsideGit.string(), "SOURCE_DATE_EPOCH=42", "42\n"},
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

TEST_F(Build, BuildsACrossBuildAgainAfterAChange)
{
    if (std::string(FIRST_LINUX_CPU).empty())
        GTEST_SKIP() << "no cross build: install a cross compiler";
    const std::string cpu = FIRST_LINUX_CPU;
    const fs::path sources = folder / "sources";
    const fs::path tree = sources / "build";
    ASSERT_EQ(
        run({"sh", "-c",
             "mkdir \"$1\" && tar -C \"$0\" --exclude='./build*' -cf - . | tar -C \"$1\" -xf -",
             SOURCE_DIR, sources.string()})
            .status,
        0);
    const std::vector<std::string> build = {CMAKE_COMMAND, "--build", tree.string(), "--target",
                                            "quendal_" + cpu};
    ASSERT_EQ(run({CMAKE_COMMAND, "-S", sources.string(), "-B", tree.string(),
                   "-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS=" + cpu})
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

TEST(Documents, NameTheProjectsVersion)
{
    const std::string man = readFile(SOURCE_DIR "/doc/quendal.1");
    EXPECT_TRUE(std::regex_search(
        man, std::regex("\n\\.TH QUENDAL 1 [-0-9]+ \"quendal " +
                        std::regex_replace(version, std::regex("\\."), "\\.") + "\"")))
        << "the man page's .TH line";
    EXPECT_TRUE(readFile(SOURCE_DIR "/doc/changelog").starts_with("quendal (" + version + ") "))
        << "the changelog's newest entry";
}

// The members of a .tar.gz as tar lists them: "mode owner/group size date time name".
std::vector<std::string> membersOf(const std::string& archive)
{
    return linesOf(
        run({"tar", "--list", "--verbose", "--numeric-owner", "--full-time", "--file", archive})
            .out);
}

TEST_F(Build, PacksTheSourceAsGitTracksIt)
{
    const Outcome tracked = run({"git", "-C", SOURCE_DIR, "ls-files"});
    if (tracked.status != 0)
        GTEST_SKIP() << "the sources are not a git checkout";
    std::vector<std::string> expected;
    for (const std::string& file : linesOf(tracked.out))
        if (fs::exists(fs::path(SOURCE_DIR) / file))
            expected.push_back("quendal-" + version + "/" + file);
    std::sort(expected.begin(), expected.end());

    // Every member dated by the release's time and owned by root, with git's modes.
    const Outcome epoch = run({"date", "-u", "-d", "@" SOURCE_DATE_EPOCH, "+%Y-%m-%d %H:%M:%S"});
    const std::regex member("(-rw-r--r--|-rwxr-xr-x) 0/0 +[0-9]+ ([-0-9]+ [:0-9]+) (.*)");
    std::vector<std::string> names;
    for (const std::string& line : membersOf(tarball)) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, member)) << line;
        EXPECT_EQ(parts[2].str() + "\n", epoch.out) << line;
        names.push_back(parts[3]);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(fs::path(tarball).filename(), "quendal-" + version + ".tar.gz");
    EXPECT_TRUE(contains(targetsOf(BINARY_DIR), "package_source\n"));
}

TEST_F(Build, BuildsAndPassesItsTestsFromTheSourceTarball)
{
    // Unpacked where no git checkout is, so that the build takes its dates
    // from the changelog.
    ASSERT_EQ(run({"tar", "-C", folder.string(), "-xzf", tarball}).status, 0);
    const fs::path sources = folder / ("quendal-" + version);
    ASSERT_NE(run({"git", "-C", sources.string(), "rev-parse"}).status, 0) << "inside git";

    const fs::path tree = sources / "build";
    const std::string script =
        "set -e; cmake -S \"$1\" -B \"$2\" -DBUILD_TESTING=ON -DQUENDAL_LINUX_CPUS=;"
        "cmake --build \"$2\" -j \"$(nproc)\";"
        "ctest --test-dir \"$2\" -L 'unit|linux' -j \"$(nproc)\" --no-tests=error";
    const Outcome built = run({"env", "-u", "SOURCE_DATE_EPOCH", "sh", "-c", script, "sh",
                               sources.string(), tree.string()});
    ASSERT_EQ(built.status, 0) << built.out.substr(built.out.size() -
                                                   std::min<std::size_t>(built.out.size(), 4000))
                               << built.err;
    EXPECT_TRUE(contains(built.out, "100% tests passed")) << built.out;
    EXPECT_TRUE(readFile(tree / "quendal") == readFile(QUENDAL_PATH))
        << "quendal from the tarball differs from quendal from git";
}

} // namespace
