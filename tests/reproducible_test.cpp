// SPDX-License-Identifier: MIT
// The same sources give the same bytes: every program, package and the
// source tarball, built in two trees at two paths at two times, this
// build's and one from the source tarball, whose tests pass there too.

#include "build_tree.h"
#include "faketime.h"
#include "files.h"
#include "linux_builds.h"
#include "process.h"
#include "project.h"
#include "scratch.h"
#include "text.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// What the failed tests of a run said, a few lines from each failure.
std::string failuresIn(const std::string& log)
{
    std::string said;
    int left = 0;
    for (const std::string& line : linesOf(log)) {
        if (line.find("Failure") != std::string::npos)
            left = 6;
        if (left > 0 && said.size() < 8000) {
            said += line + "\n";
            --left;
        }
    }
    return said;
}

// What every tree makes, by its path in the tree, but the packages: the
// programs of this CPU and the other platforms, each static build and its
// archive, the man page and the source tarball.
std::vector<std::string> programsAndSources()
{
    std::vector<std::string> artifacts = {"quendal",
                                          "quendal.com",
                                          "windows/quendal.exe",
                                          "windows32/quendal.exe",
                                          "quendal.1.gz",
                                          "quendal-" + version + ".tar.gz"};
    for (const StaticBuild& build : staticBuilds) {
        artifacts.push_back(fs::relative(build.command.back(), BINARY_DIR).string());
        artifacts.push_back(fs::relative(build.archive, BINARY_DIR).string());
    }
    return artifacts;
}

// What a tree made for another CPU, by its paths in the tree, in order: the
// program, and every package and archive of it of this version, all named
// for quendal. Those of another version that a tree made earlier are not
// this build's.
std::vector<std::string> madeForCpu(const fs::path& tree, const std::string& cpu)
{
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(tree / ("linux-" + cpu))) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() &&
            (name == "quendal" || name.starts_with("quendal-" + version) ||
             name.starts_with("quendal_" + version)))
            made.push_back(fs::relative(entry.path(), tree).string());
    }
    std::sort(made.begin(), made.end());
    return made;
}

// Whether a tree made for another CPU all that the build made for it, and
// perhaps more: the build's own folder may be one that rpmbuild cannot work
// in.
bool madeAllThatTheBuildDid(const std::vector<std::string>& made, const std::string& cpu)
{
    const std::vector<std::string> built = madeForCpu(BINARY_DIR, cpu);
    return std::includes(made.begin(), made.end(), built.begin(), built.end());
}

// The packages in a folder that CPack made them in, by their names, in
// order: its files, beside CPack's own folder.
std::vector<std::string> packagesIn(const fs::path& folder)
{
    std::vector<std::string> packages;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            packages.push_back(entry.path().filename().string());
    std::sort(packages.begin(), packages.end());
    return packages;
}

// The packages that CPack makes of a configured tree, of the kinds that this
// build makes, by their names, in order: dated as the tree's configuration
// says, as the release tree's are, whatever date the tests were given.
std::vector<std::string> packagesOf(const fs::path& tree, const fs::path& into)
{
    const Outcome cpack =
        run({"env", "-u", "SOURCE_DATE_EPOCH", CPACK_COMMAND, "-G", CPACK_GENERATORS, "--config",
             (tree / "CPackConfig.cmake").string(), "-B", into.string()});
    EXPECT_EQ(cpack.status, 0) << cpack.out << cpack.err;
    return packagesIn(into);
}

// Expects a tree that a test built to hold the release, each artefact of
// these and each package that CPack made of it, in made, byte for byte as
// this build made them; this build's packages made in the scratch folder,
// whose name has no blank, which rpmbuild cannot work in. from says where
// the tree came from.
void expectTheRelease(const fs::path& tree, const std::vector<std::string>& artifacts,
                      const fs::path& made, const fs::path& scratch, const std::string& from)
{
    for (const std::string& artifact : artifacts) {
        const std::string bytes = readFile(fs::path(BINARY_DIR) / artifact);
        EXPECT_FALSE(bytes.empty()) << artifact << " was not made";
        EXPECT_TRUE(bytes == readFile(tree / artifact)) << artifact << " " << from;
    }
    const std::vector<std::string> released = packagesOf(BINARY_DIR, scratch / "released");
    EXPECT_FALSE(released.empty());
    EXPECT_EQ(packagesIn(made), released);
    for (const std::string& package : released)
        EXPECT_TRUE(readFile(scratch / "released" / package) == readFile(made / package))
            << package << " " << from;
}

// The tree that the tests below compare with this build and run the tests
// of, built once for them all: the source tarball unpacked where no git
// checkout is, at another path than this build's, with every file's time
// changed, and built by a clock a day ahead, with no date given, for every
// CPU that this build made quendal for, and packaged; then with the tests
// that are run there, and no others (after the packages, which CPack would
// make only once it had built every test program). CTest builds it before
// the tests that need it and removes it after them (the fixture release_tree
// of tests/CMakeLists.txt); it is named for this build, whose tests may run
// beside another's.
const fs::path releaseTree =
    fs::temp_directory_path() /
    ("quendal-release-tree-" + std::to_string(std::hash<std::string>{}(BINARY_DIR)));
const fs::path releaseSources = releaseTree / ("quendal-" + version);
const fs::path releaseBuild = releaseSources / "build";
const fs::path releasePackages = releaseTree / "packages";
// The tests run there, by their labels, and the programs that hold them.
const std::string releaseTests = "^(unit|linux|binary)$";
const std::string releaseTestPrograms = "unit_tests weekday_range_test linux_tests binary_tests";

#define REQUIRE_THE_RELEASE_TREE()                                                                 \
    ASSERT_TRUE(fs::exists(releaseBuild))                                                          \
        << "no release tree: run the test through CTest, which builds it first"

TEST(ReleaseTree, IsUnpackedAndBuiltElsewhereADayLater)
{
    fs::remove_all(releaseTree);
    fs::create_directories(releaseTree);
    ASSERT_EQ(run({"tar", "-C", releaseTree.string(), "-xzf", TARBALL_PATH}).status, 0);
    ASSERT_NE(run({"git", "-C", releaseSources.string(), "rev-parse"}).status, 0) << "inside git";
    std::string cpus;
    for (auto build = std::begin(linuxBuilds) + 1; build != std::end(linuxBuilds); ++build)
        cpus += build->cpu + " ";
    const std::string script =
        "set -e; find \"$1\" -exec touch -h -d \"$2\" {} +;"
        "cmake -S \"$1\" -B \"$1/build\" -G \"$3\" -DCMAKE_CXX_COMPILER=\"$4\" "
        "-DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DQUENDAL_LINUX_CPUS=\"$5\" "
        ">/dev/null;"
        "cmake --build \"$1/build\" >/dev/null;"
        "\"$7\" -G \"$8\" --config \"$1/build/CPackConfig.cmake\" -B \"$9\" >/dev/null;"
        "cmake -S \"$1\" -B \"$1/build\" -DBUILD_TESTING=ON >/dev/null;"
        "cmake --build \"$1/build\" --target $6 >/dev/null";
    // The clock alone a day ahead: files keep their true times, or make
    // would take every file for stale.
    const Outcome built =
        run(underFakeTime("+1d", {"env", "-u", "SOURCE_DATE_EPOCH", "NO_FAKE_STAT=1", "sh", "-c",
                                  script, "sh", releaseSources.string(), "2001-02-03 04:05:06",
                                  CMAKE_GENERATOR_NAME, CXX_COMPILER, cpus, releaseTestPrograms,
                                  CPACK_COMMAND, CPACK_GENERATORS, releasePackages.string()}));
    ASSERT_EQ(built.status, 0) << endOf(built.out, 4000) << built.err;
}

TEST(ReleaseTree, IsRemoved)
{
    fs::remove_all(releaseTree);
    EXPECT_FALSE(fs::exists(releaseTree));
}

TEST(Reproducible, TwoTreesAtTwoPathsGiveTheSameBytes)
{
    // This build's tree and the release tree, made at two paths at two
    // times, one from the sources as they are and one from the tarball:
    // every program, package and archive of every CPU is the same.
    REQUIRE_THE_RELEASE_TREE();
    const ScratchFolder scratch;
    std::vector<std::string> artifacts = programsAndSources();
    for (auto build = std::begin(linuxBuilds) + 1; build != std::end(linuxBuilds); ++build) {
        EXPECT_TRUE(madeAllThatTheBuildDid(madeForCpu(releaseBuild, build->cpu), build->cpu))
            << "in the release tree for " << build->cpu;
        const std::vector<std::string> made = madeForCpu(BINARY_DIR, build->cpu);
        artifacts.insert(artifacts.end(), made.begin(), made.end());
    }
    expectTheRelease(releaseBuild, artifacts, releasePackages, scratch.path(),
                     "in the release tree");
}

TEST(Reproducible, FromTheSourceTarballItsProgramsPassTheirTests)
{
    // Built as a distribution builds it, outside git with no date given: its
    // own tests of the programs of every CPU pass there, nothing skipped, and
    // what it made is this build's (TwoTreesAtTwoPathsGiveTheSameBytes), so
    // that this build's tests of each program and package hold for it too.
    REQUIRE_THE_RELEASE_TREE();
    const Outcome tested = run({CTEST_COMMAND, "--test-dir", releaseBuild.string(), "-L",
                                releaseTests, "--no-tests=error", "--output-on-failure"});
    ASSERT_EQ(tested.status, 0) << failuresIn(tested.out) << endOf(tested.out, 4000) << tested.err;
    EXPECT_EQ(tested.out.find("***Skipped"), std::string::npos) << endOf(tested.out, 4000);
}

TEST(Reproducible, PackagesAreTheSameBytesOnAnyFileSystem)
{
    // Made in the temporary folder and in /dev/shm, a tmpfs on every Linux,
    // whose folders have other sizes than those of most disks.
    const ScratchFolder onDisk;
    const ScratchFolder inMemory("/dev/shm");
    ASSERT_FALSE(inMemory.path().empty());
    const std::vector<std::string> packages = packagesOf(BINARY_DIR, onDisk.path() / "packages");
    EXPECT_EQ(packagesOf(BINARY_DIR, inMemory.path() / "packages"), packages);
    for (const std::string& package : packages)
        EXPECT_TRUE(readFile(onDisk.path() / "packages" / package) ==
                    readFile(inMemory.path() / "packages" / package))
            << package;
}

TEST(Reproducible, ACheckoutWithWindowsLineEndsGivesTheSameBytes)
{
    // The commit of these sources cloned as Git for Windows clones it, with
    // core.autocrlf, and built as a packager would: every artefact of this
    // CPU and the other platforms is this build's, to the byte.
    const ScratchFolder scratch;
    const fs::path& folder = scratch.path();
    const fs::path sources = folder / "checkout";
    std::string commit = run({"git", "-C", SOURCE_DIR, "rev-parse", "HEAD"}).out;
    ASSERT_FALSE(commit.empty()) << "not in git";
    commit.pop_back();
    const std::string build =
        "set -e; git clone -q --no-checkout -c core.autocrlf=true \"$1\" \"$2\";"
        "git -C \"$2\" checkout -q --detach \"$3\";"
        "cmake -S \"$2\" -B \"$2/build\" -G \"$4\" -DCMAKE_CXX_COMPILER=\"$5\" -DBUILD_TESTING=OFF "
        "-DQUENDAL_LINUX_CPUS= >/dev/null;"
        "cmake --build \"$2/build\" >/dev/null";
    const Outcome built =
        run({"env", "-u", "SOURCE_DATE_EPOCH", "sh", "-c", build, "sh", SOURCE_DIR,
             sources.string(), commit, CMAKE_GENERATOR_NAME, CXX_COMPILER});
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    EXPECT_EQ(run({"git", "-C", sources.string(), "config", "core.autocrlf"}).out, "true\n");

    // Not another CPU's, which that tree does not build.
    std::vector<std::string> artifacts = programsAndSources();
    std::erase_if(artifacts,
                  [](const std::string& artifact) { return artifact.starts_with("linux-"); });
    packagesOf(sources / "build", folder / "made");
    expectTheRelease(sources / "build", artifacts, folder / "made", folder, "from the checkout");
}

} // namespace
