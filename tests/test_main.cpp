// SPDX-License-Identifier: MIT
// The main of every test program that runs other programs. They run in a
// home of their own, which goes with the test: what Wine, DOSBox, rpm, git
// and the rest keep in a home or the folders beside it is neither read from
// the user's nor left there, a machine's first run is as its second, and
// no sound is opened. The builds that the tests start take as many jobs as
// the suite was given.

#include "build_tree.h"
#include "process.h"
#include "scratch.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    const ScratchFolder home;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_CACHE_HOME", ".cache"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_STATE_HOME", ".local/state"},
        {"XDG_RUNTIME_DIR", "run"}, // PulseAudio's, where it has none, is in TMPDIR
    };
    for (const auto& [variable, name] : folders) {
        const std::filesystem::path folder = *name != '\0' ? home.path() / name : home.path();
        std::filesystem::create_directories(folder);
        setenv(variable, folder.c_str(), 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const std::string jobs = std::to_string(buildJobs());
    for (const char* variable :
         {"CMAKE_BUILD_PARALLEL_LEVEL", "CTEST_PARALLEL_LEVEL", "RPM_BUILD_NCPUS"})
        setenv(variable, jobs.c_str(), 1);
    return RUN_ALL_TESTS();
}
