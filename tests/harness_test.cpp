// SPDX-License-Identifier: MIT
// What the tests stand on, seen to hold: a test program's own home and
// jobs, and test-all's check of what a run of the tests left behind, in its
// temporary folder, in /dev/shm and in the home folder.

#include "build_tree.h"
#include "process.h"
#include "scratch.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(TestProgram, RunsItsProgramsInAHomeOfItsOwnWithTheSuitesJobs)
{
    // What a program run by a test reads of its home and the folders beside
    // it is the test program's, in the temporary folder, and no sound.
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    const fs::path home = variable("HOME");
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_NE(home, fs::path(user->pw_dir));
    EXPECT_TRUE(fs::is_directory(home)) << home;
    EXPECT_TRUE(home.string().starts_with(fs::temp_directory_path().string())) << home;
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                               "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        EXPECT_TRUE(variable(folder).starts_with(home.string() + "/")) << folder;
        EXPECT_TRUE(fs::is_directory(variable(folder))) << folder;
    }
    EXPECT_EQ(variable("SDL_AUDIODRIVER"), "dummy");
    // Every build a test starts, CMake's, CTest's and rpmbuild's.
    for (const char* jobs :
         {"CMAKE_BUILD_PARALLEL_LEVEL", "CTEST_PARALLEL_LEVEL", "RPM_BUILD_NCPUS"})
        EXPECT_EQ(variable(jobs), std::to_string(buildJobs())) << jobs;
}

TEST(LeftBehind, FailsOnAnythingARunLeftInTheTemporaryFolderSharedMemoryOrHome)
{
    struct Case {
        std::string left;  // what the run left, below temporary/, shm/ or home/
        std::string named; // in the failure; "" where there is none
    };
    const std::string running = std::to_string(getpid());
    const Case cases[] = {
        {"", ""},
        {"temporary/quendal-x", "quendal-x"},
        {"temporary/pulse-x/", "pulse-x"}, // a folder
        {"shm/sem.x", "sem.x"},
        {"shm/faketime_shm_999999999", "faketime_shm_999999999"}, // of a process that ended
        {"shm/faketime_shm_" + running, ""},                      // of a process that runs still
        {"home/.dosbox/dosbox.conf", ".dosbox/dosbox.conf"},
        {"home/src/quendal/build/quendal", ""}, // the project's own, where its builds are
    };
    for (const Case& c : cases) {
        const ScratchFolder scratch;
        const fs::path& folder = scratch.path();
        for (const char* part : {"temporary", "shm", "home/.config", "home/src/quendal"})
            fs::create_directories(folder / part);
        std::ofstream(folder / "shm/there-before");
        std::ofstream(folder / "home/.config/there-before");
        std::ofstream(folder / "listing") << "there-before\n";
        std::ofstream(folder / "mark");
        if (c.left.ends_with("/")) {
            fs::create_directories(folder / c.left);
        } else if (!c.left.empty()) {
            fs::create_directories((folder / c.left).parent_path());
            std::ofstream(folder / c.left);
            // Later than the mark, however coarse the file system's clock.
            fs::last_write_time(folder / c.left,
                                fs::file_time_type::clock::now() + std::chrono::seconds(10));
        }
        const Outcome checked = run(
            {SOURCE_DIR "/scripts/left-behind", (folder / "temporary").string(),
             (folder / "listing").string(), (folder / "mark").string(), (folder / "home").string(),
             (folder / "home/src/quendal").string(), (folder / "shm").string()});
        EXPECT_EQ(checked.status, c.named.empty() ? 0 : 1) << c.left << ": " << checked.err;
        if (!c.named.empty())
            EXPECT_NE(checked.err.find(c.named), std::string::npos)
                << c.left << ": " << checked.err;
    }
}

} // namespace
