// SPDX-License-Identifier: MIT
// The scripts of cmake/ on their own, each on a case of the test's making:
// the packages that test-all installs, the RPM %changelog written from
// Debian's, the install record, the check of what a package holds, the
// sweeps built as their programs, every part of each Linux quendal, the
// static ones too, compiled with quendal's protections.

#include "build_tree.h"
#include "files.h"
#include "git_fixture.h"
#include "linux_builds.h"
#include "text.h"
#include "toolchain_probe.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST_F(Build, TestAllInstallsEveryPackageThatTheConfigureAsksFor)
{
    // Every platform and CPU left unbuilt, each saying what to install.
    const Outcome configured = run(withoutCompilers(folder / "t", {}));
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    std::set<std::string> asked;
    const std::regex install("apt-get install (.+)");
    for (const std::string& line : linesOf(configured.out)) {
        std::smatch packages;
        if (!std::regex_search(line, packages, install))
            continue;
        const std::vector<std::string> words = wordsOf(packages[1].str());
        asked.insert(words.begin(), words.end());
    }
    ASSERT_FALSE(asked.empty()) << configured.out;

    const Outcome listed = run({CMAKE_COMMAND, "-P", SOURCE_DIR "/cmake/test_packages.cmake"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> lines = linesOf(listed.out);
    const std::set<std::string> installed(lines.begin(), lines.end());
    for (const std::string& package : asked)
        EXPECT_TRUE(installed.contains(package)) << package << " is asked for, not installed";
}

TEST_F(Build, WritesTheRpmChangelogOfEachEntryWhole)
{
    const fs::path changelog = folder / "changelog";
    std::ofstream(changelog) << "quendal (2.0.0) unstable; urgency=medium\n\n"
                                "  * The newer's first item,\n"
                                "    over two lines.\n"
                                "  * Its second.\n\n"
                                " -- Ann <ann@example.org>  Sat, 02 Jan 2027 03:04:05 +0000\n\n"
                                "quendal (1.0.0) unstable; urgency=medium\n\n"
                                "  * The older's only item,\n"
                                "    over\n"
                                "    three lines.\n\n"
                                " -- Bob <bob@example.org>  Tue, 22 Dec 2026 12:00:00 +0000\n";
    const fs::path script = folder / "write.cmake";
    std::ofstream(script) << "include(\"${FUNCTION}\")\nrpm_changelog(\"${IN}\" 3 \"${OUT}\")\n";
    const fs::path written = folder / "written";
    const Outcome wrote =
        run({CMAKE_COMMAND, "-DFUNCTION=" SOURCE_DIR "/cmake/rpm_changelog.cmake",
             "-DIN=" + changelog.string(), "-DOUT=" + written.string(), "-P", script.string()});
    ASSERT_EQ(wrote.status, 0) << wrote.err;
    EXPECT_EQ(readFile(written), "* Sat Jan 02 2027 Ann <ann@example.org> - 2.0.0-3\n"
                                 "- The newer's first item,\n"
                                 "  over two lines.\n"
                                 "- Its second.\n"
                                 "\n"
                                 "* Tue Dec 22 2026 Bob <bob@example.org> - 1.0.0-3\n"
                                 "- The older's only item,\n"
                                 "  over\n"
                                 "  three lines.\n");
}

// The packages that test-all installs bring every compiler, emulator and
// tool that the build and the tests run, and each musl that a static build
// links: dpkg, asked which package holds each on this machine, names one of
// those that its place names (its platform, toolchain file or row of
// tests/tools.txt), whatever the build itself reads. And apt knows every
// package of the list.
TEST(TestPackages, BringEverythingTheBuildAndTheTestsRun)
{
    const auto listOf = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), CMAKE_COMMAND);
        arguments.insert(arguments.end(), {"-P", SOURCE_DIR "/cmake/test_packages.cmake"});
        const Outcome listed = run(arguments);
        EXPECT_EQ(listed.status, 0) << listed.err;
        return linesOf(listed.out);
    };
    const std::vector<std::string> listed = listOf({});
    const std::set<std::string> packages(listed.begin(), listed.end());

    // Each as a path, and the paths that dpkg may know it by: a merged /usr
    // reaches one from another, and a link is known by its own or by what it
    // leads to.
    struct Brought {
        std::string what;
        std::vector<std::string> known;    // the paths dpkg may know it by
        std::vector<std::string> packages; // what its place names
    };
    std::vector<Brought> brought;
    std::vector<std::string> asked = {"dpkg", "-S"};
    for (const std::string& line : listOf({"-DBROUGHT=ON"})) {
        const std::size_t tab = line.find('\t');
        const std::string what = line.substr(line.find(' ') + 1, tab - line.find(' ') - 1);
        const std::string path =
            line.starts_with("program ")
                ? wordsOf(run({"sh", "-c", "command -v \"$1\"", "sh", what}).out + " ").at(0)
                : what;
        std::vector<std::string> known;
        if (fs::exists(path))
            known = {path, std::regex_replace(path, std::regex("^/usr"), ""),
                     fs::canonical(path).string()};
        brought.push_back({what, known, wordsOf(line.substr(tab + 1))});
        asked.insert(asked.end(), known.begin(), known.end());
    }
    // "musl-dev:arm64: /usr/lib/aarch64-linux-musl/libc.a", a line for each
    // path held, "gcc, g++: /usr/bin/x" for one held by two.
    std::map<std::string, std::vector<std::string>> holders;
    const std::string native = ":" + wordsOf(run({"dpkg", "--print-architecture"}).out).at(0);
    for (const std::string& line : linesOf(run(asked).out)) {
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        for (std::string holder :
             wordsOf(std::regex_replace(line.substr(0, colon), std::regex(","), " "))) {
            if (holder.ends_with(native))
                holder.resize(holder.size() - native.size());
            holders[line.substr(colon + 2)].push_back(holder);
        }
    }
    for (const auto& [what, known, named] : brought) {
        EXPECT_FALSE(known.empty()) << what << " is not on this machine";
        const auto heldBy = std::find_if(known.begin(), known.end(), [&](const std::string& path) {
            return holders.contains(path);
        });
        if (heldBy == known.end())
            continue;
        const std::vector<std::string>& by = holders[*heldBy];
        // A name of its own, as clang 14 lets no lambda take a structured binding.
        const auto& names = named;
        EXPECT_TRUE(std::any_of(by.begin(), by.end(),
                                [&](const std::string& package) {
                                    return packages.contains(package) &&
                                           std::find(names.begin(), names.end(), package) !=
                                               names.end();
                                }))
            << what << " (" << *heldBy << ") comes in " << by.front()
            << ", which its place does not name, or test-all does not install";
    }

    // apt names each package that it knows, "musl-dev:arm64:", and passes
    // over the rest.
    const Outcome policy = run(joined({"apt-cache", "policy"}, listed));
    std::set<std::string> known;
    for (const std::string& line : linesOf(policy.out))
        if (!line.empty() && line.front() != ' ' && line.back() == ':')
            known.insert(line.substr(0, line.size() - 1));
    for (const std::string& package : listed)
        EXPECT_TRUE(known.contains(package)) << package << " is no package that apt knows";
}

TEST_F(Build, KeepsEveryByteOfAPathInTheInstallRecordAsData)
{
    // A path of every byte a path may hold, and the brackets, semicolons and
    // line ends that CMake would read as its own, written into a line of
    // the record and read back.
    std::string path = "/prefix]=]/[[x;y]]\n\r";
    for (int byte = 1; byte < 256; ++byte)
        path += static_cast<char>(byte);
    std::ostringstream hex;
    for (const unsigned char byte : path)
        hex << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(byte);
    writeFile(folder / "path", path);
    const fs::path script = folder / "round.cmake";
    writeFile(script,
              "include(\"${FORMAT}\")\n"
              "file(READ \"${FOLDER}/path\" path)\n"
              "quendal_record_line(\"0a 12\" \"${path}\" \"${path}\" line)\n"
              "file(WRITE \"${FOLDER}/line\" \"${line}\")\n"
              "quendal_parse_record_line(\"${line}\" read)\n"
              "file(WRITE \"${FOLDER}/read\" \"${read_identity}|${read_root}|${read_file}\")\n");
    const Outcome ran =
        run({CMAKE_COMMAND, "-DFORMAT=" SOURCE_DIR "/cmake/install_record_format.cmake",
             "-DFOLDER=" + folder.string(), "-P", script.string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(readFile(folder / "line"), "0a 12 " + hex.str() + " " + hex.str());
    EXPECT_TRUE(readFile(folder / "read") == "0a 12|" + path + "|" + path)
        << "the path read back is not the path written";
}

TEST_F(Build, RecordsAndRemovesAnInstallIntoTheRootFolder)
{
    // The install's steps as an install with the prefix / runs them, on a
    // file that it wrote: every file is below /, and its removal takes it.
    const fs::path written = folder / "bin" / "quendal";
    const fs::path record = folder / "install_record.cmake";
    const fs::path script = folder / "install.cmake";
    writeFile(folder / "quendal", "quendal");
    writeFile(script, "set(CMAKE_INSTALL_PREFIX /)\n"
                      "set(QUENDAL_INSTALL_RECORD \"${FOLDER}/install_record.cmake\")\n"
                      "set(QUENDAL_INSTALL_STEP check)\n"
                      "include(\"${SCRIPT}\")\n"
                      "set(QUENDAL_INSTALL_STEP pending)\n"
                      "set(QUENDAL_PENDING_DESTINATION \"${FOLDER}/bin\")\n"
                      "set(QUENDAL_PENDING_FILES \"${FOLDER}/quendal\")\n"
                      "include(\"${SCRIPT}\")\n"
                      "file(WRITE \"${FOLDER}/bin/quendal\" quendal)\n"
                      "set(QUENDAL_INSTALL_STEP record)\n"
                      "set(CMAKE_INSTALL_MANIFEST_FILES \"${FOLDER}/bin/quendal\")\n"
                      "include(\"${SCRIPT}\")\n");
    const Outcome installed =
        run({CMAKE_COMMAND, "-DSCRIPT=" SOURCE_DIR "/cmake/install_record.cmake",
             "-DFOLDER=" + folder.string(), "-P", script.string()});
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(installed.err, "");
    const Outcome removed = run(
        {CMAKE_COMMAND, "-DRECORD=" + record.string(), "-P", SOURCE_DIR "/cmake/uninstall.cmake"});
    EXPECT_EQ(removed.status, 0) << removed.out << removed.err;
    EXPECT_FALSE(fs::exists(written)) << removed.out << removed.err;
    EXPECT_FALSE(fs::exists(record));
}

// A package is made only where it holds one of quendal's programs by its
// very name: a member whose name merely starts with it is none.
TEST_F(Build, MakesNoPackageThatHoldsNoneOfQuendalsPrograms)
{
    struct Case {
        std::vector<std::string> members;
        bool made;
    };
    const Case cases[] = {
        {{"quendal-1.1.0/bin/quendal", "quendal-1.1.0/README"}, true},
        {{"quendal-1.1.0/bin/quendal.old", "quendal-1.1.0/README"}, false},
        {{"quendal-1.1.0/bin/quendal.d/quendal"}, false},
        {{"DOS/QUENDAL.COM"}, true},
        {{"DOS/QUENDAL.COM.BAK"}, false},
        {{"WIN64/QUENDAL.EXE", "README.TXT"}, true},
        {{"WIN64/QUENDAL.EXE.OLD", "README.TXT"}, false},
    };
    for (const bool deb : {false, true})
        for (const Case& c : cases) {
            std::string shown = deb ? "a .deb of" : "an archive of";
            for (const std::string& member : c.members)
                shown += " " + member;
            const fs::path root = folder / "root";
            fs::remove_all(root);
            for (const std::string& member : c.members) {
                fs::create_directories((root / member).parent_path());
                writeFile(root / member, "");
            }
            fs::path package = folder / (deb ? "quendal.deb" : "quendal.tar.gz");
            if (deb) {
                fs::create_directories(root / "DEBIAN");
                writeFile(root / "DEBIAN/control",
                          "Package: quendal\nVersion: 1\nArchitecture: all\n"
                          "Maintainer: a <a@b.c>\nDescription: d\n");
                ASSERT_EQ(run({"dpkg-deb", "--build", "--root-owner-group", root.string(),
                               package.string()})
                              .status,
                          0)
                    << shown;
            } else {
                ASSERT_EQ(run({"sh", "-c", "cd \"$1\" && \"$2\" -E tar czf \"$3\" *", "sh",
                               root.string(), CMAKE_COMMAND, package.string()})
                              .status,
                          0)
                    << shown;
            }
            const Outcome checked = run({CMAKE_COMMAND, "-DCPACK_PACKAGE_FILES=" + package.string(),
                                         "-P", SOURCE_DIR "/cmake/package_check.cmake"});
            EXPECT_EQ(checked.status == 0, c.made) << shown << ": " << checked.err;
            EXPECT_EQ(fs::exists(package), c.made) << shown;
            fs::remove(package);
        }
}

// The commands that build a target in a tree, as its build tool lists them.
Outcome commandsThatBuild(const std::string& target, const std::string& tree)
{
    const Outcome commands = std::string(CMAKE_GENERATOR_NAME).find("Ninja") != std::string::npos
                                 ? run({"ninja", "-C", tree, "-t", "commands", target})
                                 : run({"make", "-n", "-B", "-C", tree, target});
    EXPECT_EQ(commands.status, 0) << commands.err;
    return commands;
}

// The line that builds a program of another platform in a tree, as the
// build's tool would run it, without its sources and its output: its
// compiler and flags.
std::vector<std::string> flagsThatBuild(const std::string& target,
                                        const std::string& tree = BINARY_DIR)
{
    const Outcome commands = commandsThatBuild(target, tree);
    std::vector<std::string> flags;
    for (const std::string& line : linesOf(commands.out)) {
        if (!contains(line, "SOURCE_DATE_EPOCH=") || !contains(line, " -o "))
            continue;
        std::istringstream words(line.substr(line.find("SOURCE_DATE_EPOCH=")));
        // Words with a blank come quoted, as the shell takes them.
        for (std::string word; words >> std::quoted(word);)
            if (word == "-o")
                words >> std::quoted(word); // the output
            else if (!word.ends_with(".cpp"))
                flags.push_back(word);
    }
    return flags;
}

bool builtWith(const std::vector<std::string>& flags, const std::string& flag)
{
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

TEST_F(Build, BuildsEachSweepAsItsProgram)
{
    // So that the sweep holds the calculation as the program has it.
    const std::pair<std::string, std::string> pairs[] = {{"quendal_com", "sweep_com"},
                                                         {"quendal_exe", "sweep_exe"},
                                                         {"quendal_exe32", "sweep_exe32"},
                                                         {"quendal_static", "static_sweep"}};
    int compared = 0;
    for (const auto& [program, sweep] : pairs) {
        if (!hasTarget(BINARY_DIR, program))
            continue;
        const std::vector<std::string> flags = flagsThatBuild(program);
        EXPECT_FALSE(flags.empty()) << "no line builds " << program;
        EXPECT_EQ(flagsThatBuild(sweep), flags) << sweep << " against " << program;
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << "no program of another platform was built: apt-get install " DOS_PACKAGES
                        " " WINDOWS_PACKAGES;
}

TEST_F(Build, BuildsEveryPlatformsProgramWithoutARuntimeAndWithTheBuildsWarnings)
{
    // As quendal itself is built: nothing thrown, no type asked at run
    // time, and every warning an error where the configure says so, and
    // only there.
    int checked = 0;
    for (const bool warningsAreErrors : {true, false}) {
        const std::string tree = (folder / (warningsAreErrors ? "errors" : "warnings")).string();
        const Outcome configured =
            run(configureCommand(SOURCE_DIR, tree,
                                 {"-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS=",
                                  std::string("-DCMAKE_COMPILE_WARNING_AS_ERROR=") +
                                      (warningsAreErrors ? "ON" : "OFF")}));
        ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
        for (const char* program :
             {"quendal_com", "quendal_exe", "quendal_exe32", "quendal_static"}) {
            if (!hasTarget(tree, program))
                continue;
            const std::vector<std::string> flags = flagsThatBuild(program, tree);
            EXPECT_TRUE(builtWith(flags, "-fno-exceptions")) << program;
            EXPECT_TRUE(builtWith(flags, "-fno-rtti")) << program;
            EXPECT_EQ(builtWith(flags, "-Werror"), warningsAreErrors) << program;
            ++checked;
        }
    }
    if (checked == 0)
        GTEST_SKIP() << "no program of another platform was built: apt-get install " DOS_PACKAGES
                        " " WINDOWS_PACKAGES;
}

TEST(CrossBuilds, TakeTheBuildsWarnings)
{
    // Each other CPU's tree is configured by the build, and fails on a
    // warning where the build does.
    if (!hasTarget(BINARY_DIR, "quendal_static") || std::size(linuxBuilds) < 2)
        GTEST_SKIP() << "no static quendal or no other CPU was built: apt-get install "
                     << LINUX_STATIC_PACKAGES << " and a cross compiler (HACKING.md)";
    const bool buildsWerror = builtWith(flagsThatBuild("quendal_static"), "-Werror");
    for (auto build = std::begin(linuxBuilds) + 1; build != std::end(linuxBuilds); ++build) {
        const std::string tree = BINARY_DIR "/linux-" + build->cpu;
        if (hasTarget(tree, "quendal_static"))
            EXPECT_EQ(builtWith(flagsThatBuild("quendal_static", tree), "-Werror"), buildsWerror)
                << build->cpu;
    }
}

// The words of the line that compiles each object of the glibc quendal of a
// tree, by the object.
std::map<std::string, std::vector<std::string>>
linesThatCompileTheGlibcQuendal(const std::string& tree)
{
    const Outcome commands = commandsThatBuild("quendal", tree);
    std::map<std::string, std::vector<std::string>> lines;
    for (const std::string& line : linesOf(commands.out)) {
        if (!contains(line, ".cpp.o -c "))
            continue;
        std::istringstream words(line);
        std::string object;
        std::vector<std::string> flags;
        for (std::string word; words >> word;)
            if (word == "-o")
                words >> object;
            else
                flags.push_back(word);
        lines[object] = flags;
    }
    return lines;
}

TEST(LinuxBuilds, CompileEveryPartOfQuendalWithItsProtections)
{
    // Each object linked into the glibc quendal, the calculation's too, and
    // each static quendal, this CPU's and the other CPUs', compiled with
    // every one of Debian's protections that the CPU's compiler has, as the
    // compiler itself answers, and the glibc one with the C library's
    // strongest fortified calls: musl has none.
    std::size_t protectionsSeen = 0;
    for (const LinuxBuild& build : linuxBuilds) {
        const std::string tree =
            &build == &linuxBuilds[0] ? BINARY_DIR : BINARY_DIR "/linux-" + build.cpu;
        std::vector<std::string> protections = protectionsTakenBy(build.compiler);
        const std::vector<std::string> staticProtections = protections;
        if (const int level = fortifyLevelOf(build.compiler); level > 0)
            protections.push_back("-D_FORTIFY_SOURCE=" + std::to_string(level));
        const auto lines = linesThatCompileTheGlibcQuendal(tree);
        EXPECT_GT(lines.size(), 3u) << tree;
        for (const auto& [object, flags] : lines)
            for (const std::string& protection : protections)
                EXPECT_TRUE(builtWith(flags, protection))
                    << tree << ": " << object << ": " << protection;
        if (hasTarget(tree, "quendal_static")) {
            const std::vector<std::string> flags = flagsThatBuild("quendal_static", tree);
            for (const std::string& protection : staticProtections)
                EXPECT_TRUE(builtWith(flags, protection)) << tree << ": " << protection;
        }
        protectionsSeen += protections.size();
    }
    EXPECT_GT(protectionsSeen, 0u) << "no compiler takes a protection";
}

} // namespace
