// SPDX-License-Identifier: MIT
// The source tarball, as a distribution takes it: the last commit or the
// unpacked tree, every file whatever its name, in name order, owned by root
// and dated by the release, the same whoever packs it and wherever its
// sources are, made again only when the commit changes, and building and
// passing its tests outside git.

#include "build_tree.h"
#include "files.h"
#include "git_fixture.h"
#include "text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string tarball = TARBALL_PATH;

// The members of a .tar.gz as tar lists them: "mode owner/group size date time name".
std::vector<std::string> membersOf(const std::string& archive)
{
    return linesOf(
        run({"tar", "--list", "--verbose", "--numeric-owner", "--full-time", "--file", archive})
            .out);
}

// Checks that every member of a source tarball is owned by root, has one of
// the two modes of a file, or a folder's or a link's, and is dated by epoch.
void expectMembersOwnedByRootAndDated(const std::string& archive, const std::string& epoch)
{
    const std::string date = run({"date", "-u", "-d", "@" + epoch, "+%Y-%m-%d %H:%M:%S"}).out;
    const std::regex member(
        "(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x|lrwxr-xr-x) 0/0 +[0-9]+ ([-0-9]+ [:0-9]+) .*");
    const std::vector<std::string> members = membersOf(archive);
    EXPECT_FALSE(members.empty()) << archive;
    for (const std::string& line : members) {
        std::smatch parts;
        EXPECT_TRUE(std::regex_match(line, parts, member)) << line;
        EXPECT_EQ(parts[2].str() + "\n", date) << line;
    }
}

// The files that git holds in a checkout's last commit, NUL-separated as git
// gives them, so that any name comes through.
std::vector<std::string> committedFiles(const fs::path& checkout)
{
    const std::string listing =
        run({"git", "-C", checkout.string(), "ls-tree", "-r", "-z", "--name-only", "HEAD"}).out;
    std::vector<std::string> files;
    for (std::size_t at = 0, end; (end = listing.find('\0', at)) != std::string::npos; at = end + 1)
        files.push_back(listing.substr(at, end - at));
    std::sort(files.begin(), files.end());
    return files;
}

// Whether an archive's members come in name order, each folder's entries
// in the order of their names' bytes, as tar --sort=name packs them,
// however the file system listed them; where they do not, the first out of
// order.
testing::AssertionResult membersInNameOrder(const std::string& archive)
{
    const Outcome listing = run({"tar", "-tzf", archive});
    if (listing.status != 0)
        return testing::AssertionFailure() << listing.err;
    const auto partsOf = [](const std::string& name) {
        std::vector<std::string> parts;
        std::istringstream words(name);
        for (std::string part; std::getline(words, part, '/');)
            parts.push_back(part);
        return parts;
    };
    const std::vector<std::string> names = linesOf(listing.out);
    if (names.size() < 2)
        return testing::AssertionFailure() << "too few members to tell: " << listing.out;
    for (std::size_t i = 1; i < names.size(); ++i)
        if (!(partsOf(names[i - 1]) < partsOf(names[i])))
            return testing::AssertionFailure() << names[i - 1] << " before " << names[i];
    return testing::AssertionSuccess();
}

TEST_F(Build, PacksTheLastCommitOrTheUnpackedTree)
{
    // From git, the files of the last commit; in a tree unpacked from the
    // tarball, the tree's files but its build trees; either way with the
    // release date and the RPM spec that packing writes.
    const std::string prefix = "quendal-" + version + "/";
    const bool inGit = run({"git", "-C", SOURCE_DIR, "rev-parse", "--show-toplevel"}).status == 0;
    std::set<std::string> files = {"SOURCE_DATE_EPOCH", "quendal.spec"};
    if (inGit) {
        for (const std::string& file : committedFiles(SOURCE_DIR))
            files.insert(file);
    } else {
        auto entry = fs::recursive_directory_iterator(SOURCE_DIR);
        for (; entry != fs::recursive_directory_iterator(); ++entry)
            if (entry->is_directory() && fs::exists(entry->path() / "CMakeCache.txt"))
                entry.disable_recursion_pending();
            else if (!entry->is_directory() || entry->is_symlink())
                files.insert(entry->path().lexically_relative(SOURCE_DIR).string());
    }
    std::vector<std::string> expected;
    for (const std::string& file : files)
        expected.push_back(prefix + file);
    std::vector<std::string> names;
    const std::regex member("[^ ]+ [^ ]+ +[0-9]+ [^ ]+ [^ ]+ (.*)");
    for (const std::string& line : membersOf(tarball)) {
        std::smatch parts;
        if (std::regex_match(line, parts, member) && line[0] != 'd')
            names.push_back(parts[1]);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(membersInNameOrder(tarball));
    expectMembersOwnedByRootAndDated(tarball, SOURCE_DATE_EPOCH);
    EXPECT_EQ(run({"tar", "-xzOf", tarball, prefix + "SOURCE_DATE_EPOCH"}).out,
              SOURCE_DATE_EPOCH "\n");
    EXPECT_EQ(fs::path(tarball).filename(), "quendal-" + version + ".tar.gz");
    EXPECT_TRUE(hasTarget(BINARY_DIR, "package_source"));
}

TEST_F(Build, PacksEveryFileWhateverItsNameAndNothingNotCommitted)
{
    // A small repository with the names that git quotes and that CMake
    // splits lists at, an executable, and a link; packed from a worktree of
    // it, whose .git is a file, with changes that are not committed.
    const fs::path repository = folder / "repository";
    const std::string names[] = {"plain.txt",       "NOTES-\u00fcn\u00ef.txt", "say \"hi\".txt",
                                 "back\\slash.txt", "tab\there.txt",           "new\nline.txt",
                                 "semi;colon.txt",  "it's $HOME.txt"};
    fs::create_directories(repository / "extra");
    fs::create_directories(repository / "tools");
    for (const std::string& name : names)
        std::ofstream(repository / name) << name << '\n';
    std::ofstream(repository / "tools/run") << "#!/bin/sh\n";
    // What the packing reads to write quendal.spec.
    for (const std::string file : {"doc/changelog", "packaging/rpm/quendal.spec.in"}) {
        fs::create_directories((repository / file).parent_path());
        fs::copy_file(fs::path(SOURCE_DIR) / file, repository / file);
    }
    fs::permissions(repository / "tools/run", fs::perms::owner_exec, fs::perm_options::add);
    fs::create_symlink("../plain.txt", repository / "extra/link.md");
    ASSERT_EQ(commitEverything(repository, "files").status, 0);
    const fs::path sources = folder / "work tree";
    ASSERT_EQ(git(repository, {"worktree", "add", "-q", "--detach", sources.string()}).status, 0);
    ASSERT_TRUE(fs::is_regular_file(sources / ".git"));
    std::ofstream(sources / "plain.txt") << "not committed\n";
    std::ofstream(sources / "untracked.txt") << "not tracked\n";
    fs::remove(sources / "semi;colon.txt");

    const fs::path packed = folder / "packed.tar.gz";
    const Outcome made =
        run({CMAKE_COMMAND, "-DSOURCE_DIR=" + sources.string(), "-DTARBALL=" + packed.string(),
             "-DPREFIX=top", "-DVERSION=9.9.9", "-DEPOCH=1234567890", "-DSAY=ON", "-P",
             SOURCE_DIR "/cmake/source_tarball.cmake"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(contains(made.err, "The changes that are not committed are not in it")) << made.err;
    EXPECT_TRUE(contains(made.err, "plain.txt")) << made.err;

    expectMembersOwnedByRootAndDated(packed.string(), "1234567890");
    const fs::path unpacked = folder / "unpacked";
    fs::create_directories(unpacked);
    ASSERT_EQ(run({"tar", "-C", unpacked.string(), "-xzf", packed.string()}).status, 0);
    std::vector<std::string> expected = committedFiles(repository);
    expected.insert(expected.begin(), {"SOURCE_DATE_EPOCH", "quendal.spec"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesBelow(unpacked / "top"), expected);
    EXPECT_EQ(readFile(unpacked / "top/plain.txt"), "plain.txt\n");
    EXPECT_EQ(readFile(unpacked / "top/semi;colon.txt"), "semi;colon.txt\n");
    EXPECT_EQ(fs::read_symlink(unpacked / "top/extra/link.md"), "../plain.txt");
    EXPECT_EQ(fs::status(unpacked / "top/tools/run").permissions() & fs::perms::all,
              fs::perms(0755));
}

// The names of the files in a .tar.gz, below its top folder, sorted.
std::vector<std::string> filesIn(const std::string& archive)
{
    std::vector<std::string> names;
    for (const std::string& line : linesOf(run({"tar", "-tzf", archive}).out))
        if (!line.ends_with("/"))
            names.push_back(line.substr(line.find('/') + 1));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Build, PacksTheSameMembersWhoeverPacksAndWhereverTheSourcesAre)
{
    // A small repository, group-writable as some checkouts are, with a file
    // that is not tracked; packed as a user other than root where the tests
    // run as root, under a strict umask.
    const fs::path repository = folder / "repository";
    fs::create_directories(repository / "tools");
    std::ofstream(repository / "plain.txt") << "plain\n";
    std::ofstream(repository / "tools/run") << "#!/bin/sh\n";
    fs::permissions(repository / "tools/run", fs::perms::owner_exec, fs::perm_options::add);
    for (const std::string file : {"doc/changelog", "packaging/rpm/quendal.spec.in"}) {
        fs::create_directories((repository / file).parent_path());
        fs::copy_file(fs::path(SOURCE_DIR) / file, repository / file);
    }
    ASSERT_EQ(commitEverything(repository, "files").status, 0);
    std::ofstream(repository / "untracked.txt") << "not tracked\n";
    ASSERT_EQ(run({"chmod", "-R", "g+w", repository.string()}).status, 0);

    // The same files outside git, beside two build trees, and inside the
    // checkout of another repository, whose own files must stay out.
    const fs::path unpacked = folder / "unpacked";
    const fs::path outer = folder / "outer";
    const fs::path nested = outer / "sources" / "quendal";
    for (const fs::path& copy : {unpacked, nested}) {
        fs::create_directories(copy);
        for (const std::string& file : committedFiles(repository)) {
            fs::create_directories((copy / file).parent_path());
            fs::copy_file(repository / file, copy / file);
        }
    }
    for (const std::string tree : {"out", "build-arm64"}) {
        fs::create_directories(unpacked / tree);
        std::ofstream(unpacked / tree / "CMakeCache.txt") << "# a build tree\n";
    }
    std::ofstream(outer / "outer.txt") << "the outer repository's\n";
    ASSERT_EQ(git(outer, {"init", "-q"}).status, 0);
    ASSERT_EQ(git(outer, {"add", "outer.txt"}).status, 0);
    ASSERT_EQ(git(outer, {"commit", "-q", "-m", "outer"}).status, 0);
    std::vector<std::string> files = committedFiles(repository);
    files.insert(files.begin(), {"SOURCE_DATE_EPOCH", "quendal.spec"});
    std::sort(files.begin(), files.end());
    fs::create_directory_symlink(repository, folder / "link");

    const fs::path packed = folder / "packed";
    fs::create_directories(packed);
    // The packing's scripts, where the other user can read them.
    fs::copy(fs::path(SOURCE_DIR) / "cmake", folder / "cmake", fs::copy_options::recursive);
    const std::vector<std::string> packer = asNobodyWhereRoot(
        folder.string(), folder.string(), {"sh", "-c", "umask 077 && exec \"$@\"", "sh"});
    ASSERT_FALSE(packer.empty()) << "the folder was not handed to nobody";
    const std::pair<fs::path, const char*> cases[] = {
        {repository, "checkout"},
        {folder / "link", "checkout through a link"},
        {unpacked, "outside git"},
        {nested, "inside another checkout"},
    };
    for (const auto& [sources, what] : cases) {
        const std::string tarball = (packed / (std::string(what) + ".tar.gz")).string();
        const Outcome made = run(joined(
            packer, {CMAKE_COMMAND, "-DSOURCE_DIR=" + sources.string(), "-DTARBALL=" + tarball,
                     "-DPREFIX=top", "-DVERSION=9.9.9", "-DEPOCH=1234567890", "-P",
                     (folder / "cmake/source_tarball.cmake").string()}));
        ASSERT_EQ(made.status, 0) << what << ": " << made.err;
        EXPECT_EQ(filesIn(tarball), files) << what;
        EXPECT_TRUE(membersInNameOrder(tarball)) << what;
        expectMembersOwnedByRootAndDated(tarball, "1234567890");
    }
}

TEST_F(Build, MakesTheSourceTarballAgainOnlyWhenTheCommitChanges)
{
    // A checkout of the sources of its own, configured for nothing but the
    // tarball.
    const fs::path sources = folder / "sources";
    ASSERT_TRUE(copySources(sources.string()));
    // A repository of its own: a worktree's .git would lead into the sources'.
    if (!fs::is_directory(sources / ".git")) {
        fs::remove(sources / ".git");
        ASSERT_EQ(commitEverything(sources, "sources").status, 0);
    }
    const fs::path tree = folder / "tree";
    ASSERT_EQ(run(configureCommand(sources.string(), tree.string(),
                                   {"-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS="}))
                  .status,
              0);
    const fs::path packed = tree / ("quendal-" + version + ".tar.gz");
    const auto build = [&] {
        const Outcome built =
            run({CMAKE_COMMAND, "--build", tree.string(), "--target", "source_tarball"});
        EXPECT_EQ(built.status, 0) << built.out << built.err;
    };
    const auto members = [&] {
        const fs::path unpacked = folder / "unpacked";
        fs::remove_all(unpacked);
        fs::create_directories(unpacked);
        EXPECT_EQ(run({"tar", "-C", unpacked.string(), "-xzf", packed.string()}).status, 0);
        return unpacked / ("quendal-" + version);
    };
    build();
    const auto made = fs::last_write_time(packed);
    const std::string first = readFile(packed);

    // A file deleted, not committed: the build goes on, the tarball stays.
    fs::remove(sources / "bench/startup");
    build();
    EXPECT_EQ(fs::last_write_time(packed), made) << "made again for nothing";
    EXPECT_TRUE(readFile(packed) == first);

    // Committed, with an edit, a file made executable and a new file.
    std::ofstream(sources / "doc/TRY.BAT", std::ios::app) << "REM edited\r\n";
    fs::permissions(sources / "LICENSE", fs::perms::owner_exec, fs::perm_options::add);
    std::ofstream(sources / "doc/NEW.TXT") << "new\n";
    ASSERT_EQ(git(sources, {"add", "doc/NEW.TXT"}).status, 0);
    ASSERT_EQ(git(sources, {"commit", "-q", "-a", "-m", "changed"}).status, 0);
    build();
    const fs::path top = members();
    EXPECT_EQ(readFile(top / "doc/NEW.TXT"), "new\n");
    EXPECT_FALSE(fs::exists(top / "bench/startup"));
    EXPECT_TRUE(readFile(top / "doc/TRY.BAT").ends_with("REM edited\r\n"));
    EXPECT_EQ(fs::status(top / "LICENSE").permissions() & fs::perms::all, fs::perms(0755));
}

TEST_F(Build, BuildsAndPassesItsTestsFromTheSourceTarball)
{
    // Unpacked where no git checkout is, so that the build takes its dates
    // from the changelog; built with this build's generator and compiler,
    // the programs that the unit and Linux tests run and those tests alone:
    // the release tree builds the rest from the tarball (reproducible_test.cpp).
    ASSERT_EQ(run({"tar", "-C", folder.string(), "-xzf", tarball}).status, 0);
    const fs::path sources = folder / ("quendal-" + version);
    ASSERT_NE(run({"git", "-C", sources.string(), "rev-parse"}).status, 0) << "inside git";

    const fs::path tree = sources / "build";
    const std::string script =
        "set -e; cmake -S \"$1\" -B \"$2\" -G \"$3\" -DCMAKE_CXX_COMPILER=\"$4\" "
        "-DBUILD_TESTING=ON -DQUENDAL_LINUX_CPUS=;"
        "cmake --build \"$2\" --target unit_tests weekday_range_test linux_tests;"
        "ctest --test-dir \"$2\" -L 'unit|linux' --no-tests=error";
    const Outcome built =
        run({"env", "-u", "SOURCE_DATE_EPOCH", "sh", "-c", script, "sh", sources.string(),
             tree.string(), CMAKE_GENERATOR_NAME, CXX_COMPILER});
    ASSERT_EQ(built.status, 0) << endOf(built.out, 4000) << built.err;
    EXPECT_TRUE(contains(built.out, "100% tests passed")) << built.out;
    EXPECT_TRUE(readFile(tree / "quendal") == readFile(BUILT_QUENDAL))
        << "quendal from the tarball differs from quendal from git";
}

} // namespace
