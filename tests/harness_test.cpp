// SPDX-License-Identifier: MIT
// What the tests stand on, seen to hold: test-all's check of what a run of
// the tests left behind, in its temporary folder, in /dev/shm and in the
// home folder.

#include "process.h"
#include "scratch.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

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
    };
    for (const Case& c : cases) {
        const ScratchFolder scratch;
        const fs::path& folder = scratch.path();
        for (const char* part : {"temporary", "shm", "home/.config"})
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
        const Outcome checked =
            run({SOURCE_DIR "/scripts/left-behind", (folder / "temporary").string(),
                 (folder / "listing").string(), (folder / "mark").string(),
                 (folder / "home").string(), (folder / "shm").string()});
        EXPECT_EQ(checked.status, c.named.empty() ? 0 : 1) << c.left << ": " << checked.err;
        if (!c.named.empty())
            EXPECT_NE(checked.err.find(c.named), std::string::npos)
                << c.left << ": " << checked.err;
    }
}

} // namespace
