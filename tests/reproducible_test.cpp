// SPDX-License-Identifier: MIT
// The same sources give the same bytes: every program, package and the
// source tarball, built from two trees at two paths at two times.

#include "linux_builds.h"
#include "process.h"
#include "scratch.h"

#include <filesystem>
#include <future>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string version = PROJECT_VERSION;

TEST(Reproducible, TwoTreesAtTwoPathsGiveTheSameBytes)
{
    // Two copies of the sources at two paths, built side by side, without the
    // tests: one with every file's time changed, by a clock a day ahead.
    // Every artifact must be the same.
    const ScratchFolder scratch;
    const fs::path& folder = scratch.path();
    const fs::path one = folder / "one/build";
    const fs::path two = folder / "a/second/build";
    ASSERT_TRUE(copySources(one.parent_path().string()));
    ASSERT_TRUE(copySources(two.parent_path().string()));
    const std::string build =
        "set -e; if [ -n \"$2\" ]; then find \"$1\" -exec touch -h -d \"$2\" {} +; fi;"
        "cmake -S \"$1\" -B \"$1/build\" -G \"$3\" -DCMAKE_CXX_COMPILER=\"$4\" -DBUILD_TESTING=OFF "
        ">/dev/null;"
        "cmake --build \"$1/build\" -j \"$(nproc)\" >/dev/null;"
        "cd \"$1/build\" && cpack >/dev/null";
    auto first = std::async(std::launch::async, [&] {
        return run({"sh", "-c", build, "sh", one.parent_path().string(), "", CMAKE_GENERATOR_NAME,
                    CXX_COMPILER});
    });
    // The clock alone a day ahead: files keep their true times, or make
    // would take every file for stale.
    const Outcome second = run({"env", "NO_FAKE_STAT=1", "faketime", "-f", "+1d", "sh", "-c", build,
                                "sh", two.parent_path().string(), "2001-02-03 04:05:06",
                                CMAKE_GENERATOR_NAME, CXX_COMPILER});
    const Outcome firstBuilt = first.get();
    ASSERT_EQ(firstBuilt.status, 0) << firstBuilt.err;
    ASSERT_EQ(second.status, 0) << second.err;

    std::vector<std::string> artifacts = {"quendal", "quendal.com", "windows/quendal.exe",
                                          "quendal.1.gz", "quendal-" + version + ".tar.gz"};
    for (const auto& entry : fs::directory_iterator(one))
        if (entry.path().extension() == ".deb" || entry.path().extension() == ".rpm" ||
            entry.path().extension() == ".zip")
            artifacts.push_back(entry.path().filename().string());
    EXPECT_EQ(artifacts.size(), 9U) << "a .deb, a .rpm and two zips";
    for (auto build = std::begin(linuxBuilds) + 1; build != std::end(linuxBuilds); ++build) {
        const std::string& cpu = build->cpu;
        artifacts.push_back("linux-" + cpu + "/quendal");
        artifacts.push_back("linux-" + cpu + "/quendal_" + version + "_" + cpu + ".deb");
        artifacts.push_back("linux-" + cpu + "/quendal-" + version + "-1." +
                            build->rpmArchitecture + ".rpm");
    }
    for (const std::string& artifact : artifacts) {
        const std::string bytes = readFile(one / artifact);
        EXPECT_FALSE(bytes.empty()) << artifact << " was not made";
        EXPECT_TRUE(bytes == readFile(two / artifact)) << artifact;
    }
}

} // namespace
