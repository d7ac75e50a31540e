// SPDX-License-Identifier: MIT
// What the tests stand on, seen to hold: the labels that CTest gives each
// test, a test program's own home and jobs, and how test-all runs them: where
// only they write (scripts/isolated), and what it checks that they left
// behind (scripts/left-behind).

#include "build_tree.h"
#include "documents.h"
#include "files.h"
#include "process.h"
#include "scratch.h"
#include "text.h"
#include "tools.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <pwd.h>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What CTest knows of each test of this build: its name, its labels,
// whether it runs alone, and its time limit in seconds (0 where it has none).
struct ListedTest {
    std::string name;
    std::set<std::string> labels;
    bool runsAlone = false;
    double timeLimit = 0;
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
    const std::regex timeLimit("\"TIMEOUT\",\\s*\"value\" : ([0-9.]+)");
    const std::sregex_iterator end;
    for (auto entry = std::sregex_iterator(json.begin(), json.end(), name); entry != end;) {
        const auto next = std::next(entry);
        const auto from = json.begin() + entry->position() + entry->length();
        const std::string properties(from,
                                     next == end ? json.end() : json.begin() + next->position());
        ListedTest test{(*entry)[1], {}, std::regex_search(properties, runsAlone)};
        std::smatch found;
        if (std::regex_search(properties, found, timeLimit))
            test.timeLimit = std::stod(found[1]);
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

TEST(TestLimits, EndEveryTestThatHangs)
{
    const std::vector<ListedTest> tests = listedTests();
    ASSERT_FALSE(tests.empty());
    for (const ListedTest& test : tests)
        EXPECT_GT(test.timeLimit, 0) << test.name;
}

// run: a command ends when its program does, whatever the processes that
// it left in its group do with its pipes, and they end with it; and at its
// time limit. What a row's command writes first is the process id of what
// it left, if anything.
TEST(Run, EndsWithItsProgramAndAtItsTimeLimitAndTakesItsGroupWithIt)
{
    struct Case {
        const char* what;
        std::string script;
        int limitSeconds;
        int status;
        std::string after; // what the command wrote after the process id
    };
    const Case cases[] = {
        {"a program that ends", "echo $$; echo done", 0, 0, "done\n"},
        {"a program that leaves a process holding its output", "sleep 600 & echo $!; echo done", 0,
         0, "done\n"},
        {"a program that leaves a process holding its errors",
         "sleep 600 >&2 & echo $!; echo done; exit 3", 0, 3, "done\n"},
        {"a program past its time limit", "echo $$; echo started; exec sleep 600", 1,
         killedByItsTimeLimit, "started\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run({"sh", "-c", c.script}, Output::captured, c.limitSeconds);
        EXPECT_EQ(outcome.status, c.status) << c.what << ": " << outcome.err;
        const std::size_t lineEnd = outcome.out.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << c.what;
        EXPECT_EQ(outcome.out.substr(lineEnd + 1), c.after) << c.what;
        // Ended: gone, or a zombie that the test program has yet to wait for.
        const std::string stat = readFile("/proc/" + outcome.out.substr(0, lineEnd) + "/stat");
        EXPECT_TRUE(stat.empty() || stat.substr(stat.rfind(')') + 2, 1) == "Z")
            << c.what << ": " << stat;
    }
}

// A test that leaves a process running out of every group it ran, as a
// daemon does, fails, naming it, and the process is ended: this test's
// program runs this very test again, where it leaves one.
TEST(TestProgram, EndsWhatATestLeftRunningAndFailsNamingIt)
{
    if (std::getenv("QUENDAL_TEST_LEAVES_A_DAEMON") != nullptr) {
        // Its process id is written once it is in a session of its own.
        const Outcome left =
            run({"sh", "-c",
                 "echo $(setsid -f sh -c 'echo $$; exec sleep 600 </dev/null >/dev/null 2>&1')"});
        std::cout << "daemon " << left.out;
        return;
    }
    const std::string self = fs::read_symlink("/proc/self/exe");
    const Outcome outcome =
        run({"env", "QUENDAL_TEST_LEAVES_A_DAEMON=1", self,
             "--gtest_filter=TestProgram.EndsWhatATestLeftRunningAndFailsNamingIt"});
    const std::size_t at = outcome.out.find("daemon ");
    ASSERT_NE(at, std::string::npos) << outcome.out << outcome.err;
    const std::string daemon = linesOf(outcome.out.substr(at + 7)).at(0);
    EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
    EXPECT_TRUE(contains(outcome.err, "left these running, ended now:\n  " + daemon + " sleep 600"))
        << outcome.err;
    EXPECT_FALSE(fs::exists("/proc/" + daemon)) << "the daemon runs on";
}

// rpm, which keeps the scratch files of its scriptlets and of rpmbuild's
// steps in /var/tmp unless told otherwise, keeps them in the temporary
// folder that the tests leave empty.
TEST(TestProgram, GivesRpmItsTemporaryFolder)
{
    SKIP_WITHOUT("rpm");
    const Outcome said = run({"rpm", "--eval", "%{_tmppath}"});
    EXPECT_EQ(said.status, 0) << said.err;
    EXPECT_EQ(fs::path(linesOf(said.out).at(0)), fs::temp_directory_path()) << said.out;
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

// scripts/left-behind, on a folder that only the run writes to, and with
// --faketime, on a /dev/shm that the rest of the machine shares: each row
// what is in the folder, and what the check must name, as the shell quotes
// it; nothing where it must pass.
TEST(LeftBehind, NamesWhatARunLeftAndNothingElse)
{
    struct Case {
        const char* what;
        std::vector<std::string> entries; // a trailing / makes a folder
        std::vector<std::string> named;
        bool faketime = false;
        std::vector<std::string> before = {};
        bool readable = true;
    };
    // A process that runs under faketime's name, as another run's may,
    // there once its program has been started (the pipe closes then), and
    // ended with the test.
    const ScratchFolder programs;
    const fs::path program = programs.path() / "faketime";
    fs::copy_file("/bin/sleep", program);
    int started[2];
    ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
    const struct Sleeper {
        pid_t pid;
        ~Sleeper()
        {
            if (pid > 0 && kill(pid, SIGKILL) == 0)
                waitpid(pid, nullptr, 0);
        }
    } sleeper{fork()};
    ASSERT_GE(sleeper.pid, 0);
    if (sleeper.pid == 0) {
        execl(program.c_str(), "faketime", "600", nullptr);
        _exit(127);
    }
    close(started[1]);
    char ignored;
    ASSERT_EQ(read(started[0], &ignored, 1), 0);
    close(started[0]);
    const std::string faketime = std::to_string(sleeper.pid);
    const std::string running = std::to_string(getpid());
    const Case cases[] = {
        {"nothing", {}, {}},
        {"a file", {"quendal-x"}, {"quendal-x"}},
        {"a folder", {"pulse-x/"}, {"pulse-x"}},
        {"a file whose name starts with a dot", {".x"}, {".x"}},
        {"a folder whose name starts with a dot", {".dosbox/"}, {".dosbox"}},
        {"names that a shell would expand or split",
         {"*", "a b", "new\nline"},
         {"\\*", "a\\ b", "$'new\\nline'"}},
        {"what the run keeps of its own", {"kept"}, {}},
        {"another process's state", {"sem.x", "pulse-shm-5"}, {}, true},
        {"faketime's, of a faketime that has ended",
         {"faketime_shm_999999999", "sem.faketime_sem_999999999"},
         {"faketime_shm_999999999", "sem.faketime_sem_999999999"},
         true},
        {"faketime's, named by a process that runs but is no faketime",
         {"faketime_shm_" + running},
         {"faketime_shm_" + running},
         true},
        {"faketime's, of a faketime that runs still",
         {"faketime_shm_" + faketime, "sem.faketime_sem_" + faketime},
         {},
         true},
        {"faketime's, there before the run",
         {"faketime_shm_999999998"},
         {},
         true,
         {"faketime_shm_999999998"}},
        {"the folder itself, gone", {}, {}, false, {}, false},
    };
    for (const Case& c : cases)
        for (const std::string folderName : {"folder", "[odd] folder"}) {
            const ScratchFolder scratch;
            const fs::path folder = scratch.path() / folderName;
            fs::create_directories(folder);
            for (const std::string& entry : c.entries)
                if (entry.ends_with("/"))
                    fs::create_directories(folder / entry);
                else
                    std::ofstream(folder / entry);
            if (!c.faketime)
                std::ofstream(folder / "kept");
            std::string listing;
            for (const std::string& entry : c.before)
                listing += entry + '\0';
            std::ofstream(scratch.path() / "listing") << listing;
            // Reached through a link, as a project may be.
            fs::create_directory_symlink(folder, scratch.path() / "link");
            const std::string link = (scratch.path() / "link").string();
            if (!c.readable)
                fs::remove_all(folder);
            const Outcome checked = c.faketime
                                        ? run({SOURCE_DIR "/scripts/left-behind", "--faketime",
                                               link, (scratch.path() / "listing").string()})
                                        : run({SOURCE_DIR "/scripts/left-behind", link, "kept"});
            EXPECT_EQ(checked.status, c.named.empty() && c.readable ? 0 : 1)
                << c.what << ": " << checked.err;
            EXPECT_EQ(contains(checked.err, "cannot be read"), !c.readable)
                << c.what << ": " << checked.err;
            std::size_t lines = 0;
            for (const std::string& line : linesOf(checked.err))
                lines += line.starts_with("  ");
            EXPECT_EQ(lines, c.named.size()) << c.what << ": " << checked.err;
            for (const std::string& name : c.named)
                EXPECT_TRUE(contains(checked.err, "\n  " + name + "\n"))
                    << c.what << ": " << checked.err;
        }
}

// scripts/isolated: as root, the home folder read-only but for the project
// in it, and a /dev/shm of its own; not root, the command as it is.
TEST(Isolated, LeavesTheHomeAsItIsButForTheProject)
{
    const ScratchFolder scratch;
    const fs::path home = scratch.path() / "home";
    const fs::path project = home / "src" / "quendal [x]";
    fs::create_directories(project);
    fs::create_directories(home / "mounted");
    std::ofstream(home / ".profile") << "there before\n";
    const std::string inside = R"(
touch "$HOME/new"; echo "home new $?"
chmod 600 "$HOME/.profile"; echo "home mode $?"
touch "$HOME/mounted/new"; echo "home's mount new $?"
touch "$PWD/made" && echo "project made"
touch /dev/shm/quendal-isolated-$$ /tmp/quendal-isolated-$$ /var/tmp/quendal-isolated-$$
echo "own ${QUENDAL_OWN_FOLDERS-}."
echo "shm $$")";
    // As root, with a file system mounted in the home, as another disk may be;
    // where the root is no mount, as in a chroot, the home is left as it is.
    const bool asRoot = geteuid() == 0;
    const bool rootIsAMount = run({"mountpoint", "-q", "/"}).status == 0;
    const std::vector<std::string> withAMount =
        asRoot && rootIsAMount
            ? std::vector<std::string>{"unshare",
                                       "--mount",
                                       "--propagation",
                                       "private",
                                       "sh",
                                       "-c",
                                       "mount -t tmpfs quendal-test \"$0\" && exec \"$@\"",
                                       (home / "mounted").string()}
            : std::vector<std::string>{};
    const Outcome outcome = run(joined(
        withAMount, {"sh", "-c", "cd \"$1\" && HOME=\"$2\" exec \"$3\" sh -c \"$4\"", "sh",
                     project.string(), home.string(), SOURCE_DIR "/scripts/isolated", inside}));
    EXPECT_TRUE(contains(outcome.out, "project made")) << outcome.out << outcome.err;
    EXPECT_TRUE(fs::exists(project / "made"));
    // As root, each of the folders that every process writes is fresh where
    // a mount on it stays in the namespace (where the root is a mount, or
    // the folder is one) and the project is not in it.
    const std::string pid = linesOf(outcome.out.substr(outcome.out.rfind("shm ") + 4)).at(0);
    const std::string own = " " + linesOf(outcome.out.substr(outcome.out.find("own ") + 4)).at(0);
    for (const std::string folder : {"/dev/shm", "/tmp", "/var/tmp"}) {
        const bool fresh = asRoot &&
                           (rootIsAMount || run({"mountpoint", "-q", folder}).status == 0) &&
                           !project.string().starts_with(folder + "/");
        EXPECT_EQ(contains(own, " " + folder + " ") || contains(own, " " + folder + "."), fresh)
            << folder << ": " << outcome.out;
        const fs::path written = folder + "/quendal-isolated-" + pid;
        EXPECT_EQ(fs::exists(written), !fresh) << written;
        fs::remove(written);
    }
    if (asRoot && rootIsAMount) {
        EXPECT_TRUE(contains(outcome.out, "home new 1")) << outcome.out << outcome.err;
        EXPECT_TRUE(contains(outcome.out, "home mode 1")) << outcome.out << outcome.err;
        EXPECT_TRUE(contains(outcome.out, "home's mount new 1")) << outcome.out << outcome.err;
        EXPECT_FALSE(fs::exists(home / "new"));
        EXPECT_EQ(fs::status(home / ".profile").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read);
    } else {
        EXPECT_TRUE(contains(outcome.out, "home new 0")) << outcome.out << outcome.err;
        EXPECT_EQ(contains(outcome.err, "stays writable"), asRoot) << outcome.err;
    }
}

// scripts/isolated, with the home reached through a link, as a user's may
// be: read-only but for the project, as by its own path; and with HOME=/,
// which it leaves as it is, the command running all the same.
TEST(Isolated, TakesTheHomeThroughALinkAndLeavesTheRootAsItIs)
{
    const ScratchFolder scratch;
    const fs::path home = scratch.path() / "home";
    const fs::path project = home / "src" / "quendal";
    fs::create_directories(project);
    fs::create_directory_symlink(home, scratch.path() / "link");
    const bool isolating = geteuid() == 0 && run({"mountpoint", "-q", "/"}).status == 0;
    for (const fs::path& named : {scratch.path() / "link", fs::path("/")}) {
        fs::remove(project / "made");
        // Nothing is written in /, whatever the isolation does.
        const std::string inside = std::string(named == "/" ? "" : R"(touch "$HOME/new"
echo "home new $?"
)") + R"(touch "$PWD/made" && echo "project made")";
        const Outcome outcome =
            run({"sh", "-c", "cd \"$1\" && HOME=\"$2\" exec \"$3\" sh -c \"$4\"", "sh",
                 (scratch.path() / "link/src/quendal").string(), named.string(),
                 SOURCE_DIR "/scripts/isolated", inside});
        EXPECT_EQ(outcome.status, 0) << named << ": " << outcome.out << outcome.err;
        EXPECT_TRUE(contains(outcome.out, "project made")) << named << ": " << outcome.out;
        EXPECT_TRUE(fs::exists(project / "made")) << named;
        if (named != "/") {
            EXPECT_TRUE(contains(outcome.out, isolating ? "home new 1" : "home new 0"))
                << outcome.out << outcome.err;
            EXPECT_EQ(fs::exists(home / "new"), !isolating);
        }
        fs::remove(home / "new");
    }
}

// scripts/left-running: every process that carries the run's mark, out of
// any group or session, is named and ended, and the check fails; without
// one, it passes; a process without the mark is left as it is.
TEST(LeftRunning, NamesAndEndsEveryProcessOfTheRun)
{
    const std::string mark = "QUENDAL_TEST_RUN=left-running-" + std::to_string(getpid());
    // Each writes its process id once it is in a session of its own.
    const auto daemon = [](const std::string& environment) {
        return linesOf(run({"sh", "-c",
                            "echo $(env " + environment +
                                " setsid -f sh -c 'echo $$; exec sleep 600 </dev/null >/dev/null "
                                "2>&1')"})
                           .out)
            .at(0);
    };
    const Outcome none = run({SOURCE_DIR "/scripts/left-running", mark});
    EXPECT_EQ(none.status, 0) << none.err;
    const std::string marked = daemon(mark);
    const std::string unmarked = daemon("QUENDAL_TEST_RUN=another");
    const Outcome checked = run({SOURCE_DIR "/scripts/left-running", mark});
    EXPECT_EQ(checked.status, 1) << checked.err;
    EXPECT_TRUE(contains(checked.err, "\n  " + marked + " sleep 600\n")) << checked.err;
    EXPECT_FALSE(contains(checked.err, unmarked)) << checked.err;
    // Ended: the test program, which took it, has only to wait for it.
    EXPECT_EQ(waitpid(std::stoi(marked), nullptr, 0), std::stoi(marked));
    EXPECT_EQ(kill(std::stoi(unmarked), SIGKILL), 0) << "the process without the mark was ended";
    waitpid(std::stoi(unmarked), nullptr, 0);
}

} // namespace
