// SPDX-License-Identifier: MIT
// The main of every test program that runs other programs. They run in a
// home of their own, which goes with the test: what Wine, DOSBox, rpm, git
// and the rest keep in a home or the folders beside it is neither read from
// the user's nor left there, a machine's first run is as its second, and
// no sound is opened. The builds that the tests start take as many jobs as
// the suite was given. What the tests start ends with them: the test
// program takes the orphans of what it started, daemons among them, and a
// test that leaves one running fails, naming it.

#include "build_tree.h"
#include "files.h"
#include "process.h"
#include "scratch.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <sys/prctl.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    prctl(PR_SET_CHILD_SUBREAPER, 1);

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
    // The caches and scratch files that tools keep in the machine's own
    // folders whatever the home, as root above all, go where the test's go:
    // fontconfig's (Wine rebuilds them) into the home's cache, before the
    // machine's folder that the system's configuration names; rpm's
    // scriptlets and rpmbuild's steps into the temporary folder, not /var/tmp.
    const std::filesystem::path fonts = home.path() / ".config/fonts.conf";
    writeFile(
        fonts,
        "<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n"
        "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
        "</fontconfig>\n");
    setenv("FONTCONFIG_FILE", fonts.c_str(), 1);
    writeFile(home.path() / ".rpmmacros",
              "%_tmppath " + std::filesystem::temp_directory_path().string() + "\n");

    const std::string jobs = std::to_string(buildJobs());
    for (const char* variable :
         {"CMAKE_BUILD_PARALLEL_LEVEL", "CTEST_PARALLEL_LEVEL", "RPM_BUILD_NCPUS"})
        setenv(variable, jobs.c_str(), 1);
    const int status = RUN_ALL_TESTS();
    const std::vector<std::string> left = endWhatIsLeftRunning();
    if (left.empty())
        return status;
    std::cerr << "The tests left these running, ended now:\n";
    for (const std::string& process : left)
        std::cerr << "  " << process << "\n";
    return 1;
}
