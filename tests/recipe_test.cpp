// SPDX-License-Identifier: MIT
// The recipes that the source tarball carries for distributions, the RPM
// spec and the PKGBUILD, built by rpmbuild and makepkg as a packager builds
// them, with their checks.

#include "build_tree.h"
#include "files.h"
#include "packages.h"
#include "text.h"
#include "tools.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace {

namespace fs = std::filesystem;

// A test of the built program that each recipe's check must run, beside the
// unit tests.
const std::string linuxTestOfTheRecipes = "On/Quendal.ReportsTodayAndEndsWithItsNumber/native";

// The recipes in the source tarball, as a distribution's packager uses them:
// built from the tarball by the distribution's own tool, with the tests,
// installed into a scratch root, run, and removed.
class Recipe : public testing::Test {
protected:
    ScratchFolder scratch;
    const fs::path folder = scratch.path();
};

TEST_F(Recipe, RpmbuildTaBuildsTestsAndInstallsQuendal)
{
    SKIP_WITHOUT("rpmbuild", "rpm", "rpmlint", "faketime");
    // Debian's rpm knows none of the packages that the spec's BuildRequires
    // name, so they go unchecked.
    // A copy of the tarball, where rpmbuild can work whatever the build's
    // folder is called.
    const fs::path tarball = folder / fs::path(TARBALL_PATH).filename();
    fs::copy_file(TARBALL_PATH, tarball);
    const Outcome built = run({"rpmbuild", "-ta", "--nodeps", "--define",
                               "_topdir " + (folder / "rpmbuild").string(), tarball.string()});
    ASSERT_EQ(built.status, 0) << endOf(built.out, 3000) << built.err;
    EXPECT_NE(built.out.find("100% tests passed"), std::string::npos) << "%check ran no tests";
    EXPECT_NE(built.out.find(linuxTestOfTheRecipes), std::string::npos)
        << "%check ran no test of the program";
    EXPECT_EQ(built.out.find("tests did not run"), std::string::npos) << endOf(built.out, 3000);
    std::string arch = run({"rpm", "--eval", "%{_target_cpu}"}).out;
    arch.pop_back();
    const fs::path rpm =
        folder / "rpmbuild/RPMS" / arch / ("quendal-" + version + "-1." + arch + ".rpm");
    ASSERT_TRUE(fs::exists(rpm)) << rpm;
    EXPECT_EQ(rpmField(rpm, "VERSION"), version);
    EXPECT_EQ(rpmField(rpm, "PACKAGER"), QUENDAL_MAINTAINER);
    EXPECT_EQ(sortedLines(run({"rpm", "-qlp", rpm.string()}).out), filesOfTheRpm);
    EXPECT_TRUE(run({"rpm", "-qp", "--changelog", rpm.string()})
                    .out.starts_with("* Wed Dec 23 2026 Quendal developers <"));
    expectRpmlintFindsOnlyWhatStands(rpm);

    const fs::path root = folder / "root";
    const Outcome installed = run({"rpm", "--root", root.string(), "-i", "--nodeps", rpm.string()});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    expectQuendalRunsFrom(root);
    EXPECT_EQ(run({"rpm", "--root", root.string(), "-e", "quendal"}).status, 0);
    EXPECT_FALSE(fs::exists(root / "usr/bin/quendal"));
}

TEST_F(Recipe, MakepkgBuildsTestsAndInstallsQuendal)
{
    SKIP_WITHOUT("makepkg", "pacman", "bsdtar", "fakeroot", "faketime");
    // makepkg beside the tarball, with the tarball's PKGBUILD and its sum
    // put in, as a packager does; as a user other than root, as makepkg
    // insists.
    const fs::path work = folder / "arch";
    fs::create_directories(work / "home");
    fs::copy_file(TARBALL_PATH, work / fs::path(TARBALL_PATH).filename());
    std::string recipe =
        run({"tar", "-xzOf", TARBALL_PATH, "quendal-" + version + "/packaging/arch/PKGBUILD"}).out;
    const std::string sum = run({"sha256sum", TARBALL_PATH}).out.substr(0, 64);
    recipe.replace(recipe.find("sha256sums=('SKIP')"), 19, "sha256sums=('" + sum + "')");
    std::ofstream(work / "PKGBUILD") << recipe;
    fs::create_directories(work / "tmp");
    std::vector<std::string> makepkg = {"env",
                                        "HOME=" + (work / "home").string(),
                                        "TMPDIR=" + (work / "tmp").string(),
                                        "MAKEFLAGS=-j" + std::to_string(buildJobs()),
                                        "makepkg",
                                        "--nodeps",
                                        "--noconfirm"};
    makepkg = asNobodyWhereRoot(folder.string(), work.string(), makepkg);
    ASSERT_FALSE(makepkg.empty()) << "the recipe's folder was not handed to nobody";
    const Outcome built =
        run(joined({"sh", "-c", "cd \"$0\" && exec \"$@\"", work.string()}, makepkg));
    ASSERT_EQ(built.status, 0) << endOf(built.out, 3000) << built.err;
    EXPECT_NE(built.out.find("100% tests passed"), std::string::npos) << "check() ran no tests";
    EXPECT_NE(built.out.find(linuxTestOfTheRecipes), std::string::npos)
        << "check() ran no test of the program";
    EXPECT_EQ(built.out.find("tests did not run"), std::string::npos) << endOf(built.out, 3000);
    fs::path package;
    for (const auto& entry : fs::directory_iterator(work))
        if (entry.path().filename().string().starts_with("quendal-" + version + "-1-"))
            package = entry.path();
    ASSERT_FALSE(package.empty()) << "makepkg made no package";

    const fs::path root = folder / "root";
    fs::create_directories(root / "var/lib/pacman");
    const std::vector<std::string> pacman = {
        "pacman",   "--root",    root.string(), "--dbpath", (root / "var/lib/pacman").string(),
        "--config", "/dev/null", "--noconfirm"};
    const Outcome installed = run(joined(pacman, {"--nodeps", "--nodeps", "-U", package.string()}));
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    // The program's files, and none of the Debian package's own documents.
    std::vector<std::string> files = filesBelow(root);
    std::erase_if(files, [](const std::string& file) { return file.starts_with("var/"); });
    EXPECT_EQ(files,
              (std::vector<std::string>{"usr/bin/quendal", "usr/share/licenses/quendal/LICENSE",
                                        "usr/share/man/man1/quendal.1.gz"}));
    expectQuendalRunsFrom(root);
    EXPECT_EQ(run(joined(pacman, {"-R", "quendal"})).status, 0);
    EXPECT_FALSE(fs::exists(root / "usr/bin/quendal"));
}

TEST_F(Recipe, ChecksFailWhereATestSkipsAndNeedWhatTheTestsNeed)
{
    // Each recipe's check, as the tarball carries it, run where ctest
    // reports tests that passed, then tests of which one was skipped, as
    // ctest does without faketime, passing either way.
    const std::string prefix = "quendal-" + version + "/";
    const std::string rpmSpec = run({"tar", "-xzOf", TARBALL_PATH, prefix + "quendal.spec"}).out;
    const std::string pkgbuild =
        run({"tar", "-xzOf", TARBALL_PATH, prefix + "packaging/arch/PKGBUILD"}).out;
    EXPECT_TRUE(std::regex_search(rpmSpec, std::regex("\nBuildRequires: +/usr/bin/faketime\n")))
        << rpmSpec;
    EXPECT_TRUE(std::regex_search(pkgbuild, std::regex("\ncheckdepends=\\('libfaketime'\\)")))
        << pkgbuild;
    for (const std::string obsolete : {"\nBuildRoot:", "\nGroup:"})
        EXPECT_EQ(rpmSpec.find(obsolete), std::string::npos) << obsolete;
    EXPECT_TRUE(rpmSpec.find("\nPackager:       " QUENDAL_MAINTAINER "\n") != std::string::npos);

    // The %check section, its one macro left out, as rpmbuild's shell runs
    // it; check() as makepkg's bash runs it.
    std::smatch section;
    ASSERT_TRUE(std::regex_search(rpmSpec, section,
                                  std::regex("\n%check\n([^%]*(%\\{\\?_smp_mflags\\}[^%]*)?)\n%")))
        << rpmSpec;
    const std::string specCheck =
        std::regex_replace(section[1].str(), std::regex("%\\{\\?_smp_mflags\\}"), "");
    std::ofstream(folder / "PKGBUILD") << pkgbuild;
    const std::pair<const char*, std::vector<std::string>> checks[] = {
        {"%check", {"sh", "-e", "-c", specCheck}},
        {"check()", {"bash", "-e", "-c", "source ./PKGBUILD && check"}},
    };
    fs::create_directories(folder / "bin");
    fs::create_directories(folder / "build");
    const std::string passed = "100% tests passed, 0 tests failed out of 2\n";
    const std::string skipped = "100% tests passed, 0 tests failed out of 2\n\n"
                                "The following tests did not run:\n"
                                "\t  1 - Quendal.TellsTheDate (Skipped)\n";
    for (const auto& [name, command] : checks)
        for (const std::string& said : {passed, skipped}) {
            std::ofstream(folder / "bin/ctest") << "#!/bin/sh\nprintf '%s' '" << said << "'\n";
            fs::permissions(folder / "bin/ctest", fs::perms::owner_exec, fs::perm_options::add);
            const Outcome checked =
                run(joined({"env", "PATH=" + (folder / "bin").string() + ":" + std::getenv("PATH"),
                            "sh", "-c", "cd \"$0\" && exec \"$@\"", folder.string()},
                           command));
            EXPECT_EQ(checked.status != 0, said == skipped) << name << " on\n"
                                                            << said << checked.err;
        }
}

} // namespace
