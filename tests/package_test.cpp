// The release packages, made by CPack as the package target makes them, then
// opened as a user would open them.

#include "process.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class Package : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("quendal-package-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The one file that CPack's generator makes.
    fs::path make(const std::string& generator)
    {
        const Outcome cpack =
            run({CPACK_COMMAND, "-G", generator, "--config", CPACK_CONFIG, "-B", folder.string()});
        EXPECT_EQ(cpack.status, 0) << cpack.out << cpack.err;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                return entry.path();
        return {};
    }

    fs::path folder;
};

TEST_F(Package, DebianPackageInstallsAWorkingQuendal)
{
    if (!onPath("dpkg-deb") || !onPath("dpkg-shlibdeps"))
        GTEST_SKIP() << "dpkg's tools are missing: apt-get install dpkg-dev";
    if (!onPath("faketime"))
        GTEST_SKIP() << "faketime is missing: apt-get install faketime";
    const fs::path deb = make("DEB");
    ASSERT_EQ(deb.extension(), ".deb");

    EXPECT_EQ(run({"dpkg-deb", "-f", deb.string(), "Package"}).out, "quendal\n");
    EXPECT_EQ(run({"dpkg-deb", "-f", deb.string(), "Section"}).out, "utils\n");
    EXPECT_EQ(run({"dpkg-deb", "-f", deb.string(), "Depends"}).out.substr(0, 5), "libc6");

    const fs::path root = folder / "root";
    ASSERT_EQ(run({"dpkg-deb", "-x", deb.string(), root.string()}).status, 0);
    EXPECT_TRUE(fs::exists(root / "usr/share/man/man1/quendal.1.gz"));

    const std::string day = "@2024-12-21 12:00:00";
    const Outcome unpacked = run(underFakeTime(day, {(root / "usr/bin/quendal").string()}));
    EXPECT_EQ(unpacked.out, runQuendal(day).out);
    EXPECT_EQ(unpacked.status, 6);
}

TEST_F(Package, ZipHoldsTheDosAndWindowsPrograms)
{
    if (std::string(QUENDAL_COM_PATH).empty())
        GTEST_SKIP() << "quendal.com was not built: apt-get install g++-multilib";
    if (std::string(QUENDAL_EXE_PATH).empty())
        GTEST_SKIP() << "quendal.exe was not built: apt-get install g++-mingw-w64-x86-64";
    const fs::path zip = make("ZIP");
    ASSERT_EQ(zip.extension(), ".zip");

    const fs::path unpacked = folder / "unpacked";
    fs::create_directories(unpacked);
    ASSERT_EQ(run({"sh", "-c", "cd \"$1\" && \"$0\" -E tar xf \"$2\"", CMAKE_COMMAND,
                   unpacked.string(), zip.string()})
                  .status,
              0);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(unpacked))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"QUENDAL.COM", "QUENDAL.EXE", "README.TXT"}));

    EXPECT_EQ(readFile(unpacked / "QUENDAL.COM"), readFile(QUENDAL_COM_PATH));
    EXPECT_EQ(readFile(unpacked / "QUENDAL.EXE"), readFile(QUENDAL_EXE_PATH));

    const std::string readme = readFile(unpacked / "README.TXT");
    ASSERT_FALSE(readme.empty());
    for (std::size_t at = readme.find('\n'); at != std::string::npos;
         at = readme.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && readme[at - 1] == '\r') << "a line of README.TXT ends in LF alone";
}

} // namespace
