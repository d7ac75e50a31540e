// SPDX-License-Identifier: MIT
// What the tests stand on, seen to hold: the labels that CTest gives each
// test, a test program's own home and jobs, and test-all's check of what a
// run of the tests left behind, in its temporary folder, in /dev/shm and in
// the home folder.

#include "build_tree.h"
#include "documents.h"
#include "process.h"
#include "scratch.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What CTest knows of each test of this build: its name, its labels, and
// whether it runs alone.
struct ListedTest {
    std::string name;
    std::set<std::string> labels;
    bool runsAlone = false;
};

std::vector<ListedTest> listedTests()
{
    const Outcome listed = run({CTEST_COMMAND, "--test-dir", BINARY_DIR, "--show-only=json-v1"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // Each test's entry: its name, then its properties, up to the next name.
    std::vector<ListedTest> tests;
    const std::string& json = listed.out;
    const std::regex name("\"name\" : \"([^\"]*)\",\\s*\"properties\"");
    const std::regex labels("\"LABELS\",\\s*\"value\" :\\s*\\[([^\\]]*)\\]");
    const std::regex quoted("\"([^\"]*)\"");
    const std::regex runsAlone("\"RUN_SERIAL\",\\s*\"value\" : true");
    const std::sregex_iterator end;
    for (auto entry = std::sregex_iterator(json.begin(), json.end(), name); entry != end;) {
        const auto next = std::next(entry);
        const auto from = json.begin() + entry->position() + entry->length();
        const std::string properties(from,
                                     next == end ? json.end() : json.begin() + next->position());
        ListedTest test{(*entry)[1], {}, std::regex_search(properties, runsAlone)};
        std::smatch found;
        if (std::regex_search(properties, found, labels)) {
            const std::string list = found[1];
            for (auto label = std::sregex_iterator(list.begin(), list.end(), quoted); label != end;
                 ++label)
                test.labels.insert((*label)[1]);
        }
        tests.push_back(test);
        entry = next;
    }
    return tests;
}

TEST(TestLabels, SayEachTestsConcernAndWhatItNeeds)
{
    // Each test carries the label of its concern, as tests/README.md names
    // them, and at most one label of a need beside it; the DOSBox-X tests
    // need to run alone, and those that do, run alone.
    const std::vector<std::string> concerns = wordsOfColumn(SOURCE_DIR "/tests/README.md", "label");
    const std::vector<std::string> needs =
        wordsOfColumn(SOURCE_DIR "/tests/README.md", "second label");
    ASSERT_FALSE(concerns.empty());
    ASSERT_FALSE(needs.empty());
    const auto among = [](const std::vector<std::string>& words, const std::string& word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    const std::vector<ListedTest> tests = listedTests();
    ASSERT_FALSE(tests.empty());
    for (const ListedTest& test : tests) {
        const auto ofConcerns =
            std::count_if(test.labels.begin(), test.labels.end(),
                          [&](const std::string& l) { return among(concerns, l); });
        const auto ofNeeds = std::count_if(test.labels.begin(), test.labels.end(),
                                           [&](const std::string& l) { return among(needs, l); });
        EXPECT_EQ(ofConcerns, 1) << test.name;
        EXPECT_LE(ofNeeds, 1) << test.name;
        EXPECT_EQ(ofConcerns + ofNeeds, static_cast<long>(test.labels.size())) << test.name;
        EXPECT_EQ(test.runsAlone, test.labels.contains("alone")) << test.name;
        if (test.name.starts_with("DosBoxX/"))
            EXPECT_TRUE(test.labels.contains("alone")) << test.name;
    }
}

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
