// SPDX-License-Identifier: MIT
// The release packages, made by CPack as the package target makes them, then
// opened as a user, a distribution or a FreeDOS package manager would open
// them, and their programs run. reproducible_test.cpp makes them twice.

#include "documents.h"
#include "dosbox.h"
#include "faketime.h"
#include "files.h"
#include "linux_builds.h"
#include "packages.h"
#include "process.h"
#include "project.h"
#include "report_text.h"
#include "scratch.h"
#include "text.h"
#include "toolchain_probe.h"
#include "tools.h"
#include "wine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Whether every line of a text ends in CR LF, as DOS reads it.
bool hasDosLineEnds(const std::string& text)
{
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r')
            return false;
    return !text.empty() && text.back() == '\n';
}

// A field of a Debian package's control file, with its line end.
std::string fieldOf(const fs::path& deb, const std::string& name)
{
    return run({"dpkg-deb", "-f", deb.string(), name}).out;
}

class Package : public testing::Test {
protected:
    // What lintian says of a .deb, as Debian's archive asks; with a
    // temporary folder of the test's own, which lintian leaves files in.
    Outcome lintianOn(const fs::path& deb) const
    {
        fs::create_directories(folder / "lintian");
        return run({"env", "TMPDIR=" + (folder / "lintian").string(), "lintian", "--pedantic",
                    "--display-info", deb.string()});
    }

    // The unpacked zip whose name ends in suffix.
    fs::path unpacked(const std::string& suffix)
    {
        const fs::path zip = makePackage("ZIP", folder, suffix);
        EXPECT_FALSE(zip.empty()) << "no *" << suffix;
        const fs::path into = folder / "unpacked";
        EXPECT_TRUE(unpackZip(zip, into)) << zip;
        return into;
    }

    void requireDosAndWindowsPrograms()
    {
        SKIP_UNLESS_BUILT("quendal.com", QUENDAL_COM_PATH, DOS_PACKAGES);
        SKIP_UNLESS_BUILT("quendal.exe", QUENDAL_EXE_PATH, WINDOWS_PACKAGES);
        SKIP_UNLESS_BUILT("quendal.exe for i686", QUENDAL_EXE32_PATH, WINDOWS32_PACKAGES);
    }

    ScratchFolder scratch;
    const fs::path folder = scratch.path();
};

TEST_F(Package, DebianPackageInstallsTheTestedQuendal)
{
    SKIP_WITHOUT("dpkg-deb", "dpkg-shlibdeps", "faketime");
    const fs::path deb = makePackage("DEB", folder, ".deb");
    ASSERT_FALSE(deb.empty());

    const auto field = [&](const std::string& name) { return fieldOf(deb, name); };
    EXPECT_EQ(field("Package"), "quendal\n");
    EXPECT_EQ(field("Version"), version + "\n");
    EXPECT_EQ(field("Section"), "utils\n");
    EXPECT_EQ(field("Maintainer"), std::string(QUENDAL_MAINTAINER) + "\n");
    EXPECT_EQ(field("Depends").substr(0, 5), "libc6");

    const fs::path root = folder / "root";
    ASSERT_EQ(run({"dpkg-deb", "-x", deb.string(), root.string()}).status, 0);
    EXPECT_EQ(filesBelow(root / "usr/share"),
              (std::vector<std::string>{"doc/quendal/changelog.gz", "doc/quendal/copyright",
                                        "man/man1/quendal.1.gz"}));
    EXPECT_EQ(readFile(root / "usr/bin/quendal"), readFile(BUILT_QUENDAL))
        << "the package must ship the binary that was tested";

    expectQuendalRunsFrom(root);
}

TEST_F(Package, NoneIsMadeOrSaidToBeMadeWithoutItsPrograms)
{
    // CPack packs nothing in a folder whose path has a [ or a ].
    for (const std::string generator : {"DEB", "RPM", "ZIP"}) {
        if (std::string(CPACK_GENERATORS).find(generator) == std::string::npos)
            continue;
        const fs::path into = folder / "out[ab]";
        const Outcome cpack =
            run({CPACK_COMMAND, "-G", generator, "--config", CPACK_CONFIG, "-B", into.string()});
        EXPECT_NE(cpack.status, 0) << generator;
        EXPECT_EQ(cpack.out.find("generated"), std::string::npos) << generator << ": " << cpack.out;
        // CPack's RPM generator finds that rpmbuild made nothing by itself.
        if (generator != std::string("RPM"))
            EXPECT_NE(cpack.err.find("holds none of quendal's programs, and is not made"),
                      std::string::npos)
                << generator << ": " << cpack.err;
        for (const auto& entry : fs::directory_iterator(into))
            EXPECT_FALSE(std::regex_search(entry.path().filename().string(),
                                           std::regex("\\.(deb|rpm|zip)$")))
                << entry.path();
        fs::remove_all(into);
    }
}

TEST_F(Package, LintianHasNothingToSayOfTheDebianPackage)
{
    SKIP_WITHOUT("lintian");
    const fs::path deb = makePackage("DEB", folder, ".deb");
    ASSERT_FALSE(deb.empty());
    const Outcome lintian = lintianOn(deb);
    EXPECT_EQ(lintian.out, "");
    EXPECT_EQ(lintian.status, 0) << lintian.err;
}

TEST_F(Package, DebianPackagesInstalledSizeIsDpkgGencontrolsForWhatTheyHold)
{
    // dpkg-gencontrol's own figure for each .deb's files unpacked, this
    // CPU's and each other one's, from a source package of the test's own
    // that says no more than it needs.
    SKIP_WITHOUT("dpkg-deb", "dpkg-gencontrol");
    std::vector<fs::path> debs = {makePackage("DEB", folder / "native", ".deb")};
    ASSERT_FALSE(debs.front().empty());
    for (auto build = std::begin(linuxBuilds) + 1; build != std::end(linuxBuilds); ++build)
        debs.push_back(fs::path(build->command.back()).parent_path() /
                       ("quendal_" + version + "_" + build->cpu + ".deb"));
    const fs::path source = folder / "source";
    fs::create_directories(source / "debian");
    writeFile(source / "debian/control", "Source: quendal\nMaintainer: A <a@example.org>\n\n"
                                         "Package: quendal\nArchitecture: any\n"
                                         "Description: d\n d\n");
    writeFile(source / "debian/changelog",
              "quendal (" + version +
                  ") unstable; urgency=medium\n\n  * d\n\n"
                  " -- A <a@example.org>  Sat, 21 Dec 2024 12:00:00 +0000\n");
    for (const fs::path& deb : debs) {
        const fs::path root = folder / "unpacked";
        fs::remove_all(root);
        ASSERT_EQ(run({"dpkg-deb", "-x", deb.string(), root.string()}).status, 0) << deb;
        const Outcome reckoned =
            run({"sh", "-c", "cd \"$0\" && dpkg-gencontrol -pquendal -P\"$1\" -O", source.string(),
                 root.string()});
        ASSERT_EQ(reckoned.status, 0) << reckoned.err;
        std::smatch size;
        ASSERT_TRUE(
            std::regex_search(reckoned.out, size, std::regex("\nInstalled-Size: ([0-9]+\n)")))
            << reckoned.out;
        EXPECT_EQ(fieldOf(deb, "Installed-Size"), size[1].str()) << deb;
    }
}

// A static build's archive: its program as tested, the man page, LICENSE
// and a README whose install and removal lines work as written.
class StaticArchive : public testing::TestWithParam<StaticBuild> {
protected:
    ScratchFolder scratch;
};

TEST_P(StaticArchive, HoldsTheTestedProgramAndWhatItsReadmeSays)
{
    const std::string folder = fs::path(GetParam().archive).stem().stem().string();
    const Outcome untar =
        run({"tar", "-x", "-z", "-f", GetParam().archive, "-C", scratch.path().string()});
    ASSERT_EQ(untar.status, 0) << untar.err;
    const fs::path root = scratch.path() / folder;
    EXPECT_EQ(filesBelow(root.string()),
              (std::vector<std::string>{"LICENSE", "README", "quendal", "quendal.1"}));
    EXPECT_EQ(readFile(root / "quendal"), readFile(GetParam().command.back()));
    EXPECT_EQ(readFile(root / "quendal.1"), readFile(SOURCE_DIR "/doc/quendal.1"));
    EXPECT_EQ(readFile(root / "LICENSE"), readFile(SOURCE_DIR "/LICENSE"));
    const std::string readme = readFile(root / "README");
    EXPECT_NE(readme.find("for Linux on " + GetParam().machine), std::string::npos) << readme;

    // Its install lines, then its removal lines, run as written from the
    // folder, /usr/local a prefix of the test's own: they install the
    // program for the user and for everyone, and the manual page, and the
    // removal leaves nothing of them.
    const fs::path home = scratch.path() / "home";
    const fs::path prefix = scratch.path() / "usr local";
    fs::create_directories(home);
    fs::create_directories(prefix);
    const auto runLines = [&](const std::string& command) {
        int count = 0;
        for (std::string line : linesOf(readme)) {
            if (!line.starts_with("    " + command + " "))
                continue;
            for (std::size_t at; (at = line.find("/usr/local")) != std::string::npos;)
                line.replace(at, 10, "'" + prefix.string() + "'");
            const Outcome done = run({"env", "HOME=" + home.string(), "sh", "-c",
                                      "cd \"$0\" && " + line, root.string()});
            EXPECT_EQ(done.status, 0) << line << ": " << done.err;
            ++count;
        }
        EXPECT_GT(count, 0) << "the README shows no " << command << " line";
    };
    runLines("install");
    EXPECT_EQ(filesBelow(home.string()), std::vector<std::string>{".local/bin/quendal"});
    EXPECT_EQ(filesBelow(prefix.string()),
              (std::vector<std::string>{"bin/quendal", "share/man/man1/quendal.1"}));
    runLines("rm");
    EXPECT_EQ(filesBelow(home.string()), std::vector<std::string>{});
    EXPECT_EQ(filesBelow(prefix.string()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Static, StaticArchive, testing::ValuesIn(staticBuilds), nameOfStaticBuild);

TEST_F(Package, DosAndWindowsZipKeepsTheProgramsApart)
{
    requireDosAndWindowsPrograms();
    const fs::path root = unpacked("-dos-windows.zip");
    EXPECT_EQ(filesBelow(root),
              (std::vector<std::string>{"DOS/QUENDAL.COM", "LICENSE.TXT", "README.TXT",
                                        "WIN32/QUENDAL.EXE", "WIN64/QUENDAL.EXE"}));
    EXPECT_EQ(readFile(root / "DOS/QUENDAL.COM"), readFile(QUENDAL_COM_PATH));
    EXPECT_EQ(readFile(root / "WIN32/QUENDAL.EXE"), readFile(QUENDAL_EXE32_PATH));
    EXPECT_EQ(readFile(root / "WIN64/QUENDAL.EXE"), readFile(QUENDAL_EXE_PATH));
    EXPECT_TRUE(readFile(root / "README.TXT") == readFile(README_TXT_PATH));
    EXPECT_TRUE(hasDosLineEnds(readFile(root / "README.TXT")));
    EXPECT_TRUE(hasDosLineEnds(readFile(root / "LICENSE.TXT")));
}

// The machine that a PE program is built for, from its COFF header.
unsigned peMachineOf(const std::string& program)
{
    if (program.size() < 0x40)
        return 0;
    const auto byte = [&](std::size_t at) {
        return at < program.size() ? static_cast<unsigned>(static_cast<unsigned char>(program[at]))
                                   : 0U;
    };
    const std::size_t pe = byte(0x3C) | byte(0x3D) << 8 | byte(0x3E) << 16 | byte(0x3F) << 24;
    if (program.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return 0;
    return byte(pe + 4) | byte(pe + 5) << 8;
}

TEST_F(Package, DosAndWindowsZipsReadmeNamesEachWindowsFolderForTheMachineOfItsProgram)
{
    // What the README says of a folder: its entry, from the line that names
    // it to the next that does not go on with an indent.
    requireDosAndWindowsPrograms();
    const fs::path root = unpacked("-dos-windows.zip");
    const std::string readme = readFile(root / "README.TXT");
    const auto entryOf = [&](const std::string& folder) {
        const std::size_t start = readme.find("\r\n" + folder + "\\QUENDAL.EXE ");
        if (start == std::string::npos)
            return std::string();
        std::size_t end = readme.find("\r\n", start + 2);
        while (end != std::string::npos && readme.compare(end + 2, 1, " ") == 0)
            end = readme.find("\r\n", end + 2);
        std::string entry = readme.substr(start + 2, end - start - 2);
        std::erase(entry, '\r');
        std::replace(entry.begin(), entry.end(), '\n', ' ');
        return std::regex_replace(entry, std::regex(" +"), " ");
    };
    for (const std::string folder : {"WIN32", "WIN64"}) {
        const unsigned machine = peMachineOf(readFile(root / folder / "QUENDAL.EXE"));
        const std::string entry = entryOf(folder);
        ASSERT_NE(entry, "") << "README.TXT has no entry for " << folder;
        if (machine == 0x14C) { // i386: every Windows from XP on
            EXPECT_NE(entry.find("every Windows from Windows XP"), std::string::npos) << entry;
            EXPECT_NE(entry.find("32-bit Windows"), std::string::npos) << entry;
        } else if (machine == 0x8664) { // x86-64: 64-bit Windows alone
            EXPECT_NE(entry.find("on 64-bit Windows"), std::string::npos) << entry;
            EXPECT_EQ(entry.find("32-bit"), std::string::npos) << entry;
            EXPECT_EQ(entry.find("every Windows"), std::string::npos) << entry;
        } else {
            ADD_FAILURE() << folder << "/QUENDAL.EXE is for machine " << std::hex << machine;
        }
    }
}

TEST_F(Package, FreeDosPackageIsLaidOutAsFreeDosWantsIt)
{
    requireDosAndWindowsPrograms();
    // Named as FreeDOS names a package, after its LSM, in 8.3.
    const fs::path root = unpacked("quendal.zip");
    const std::vector<std::string> files = {"APPINFO/QUENDAL.LSM", "BIN/QUENDAL.COM",
                                            "DOC/QUENDAL/LICENSE.TXT", "DOC/QUENDAL/README.TXT",
                                            "SOURCE/QUENDAL/SOURCES.TGZ"};
    EXPECT_EQ(filesBelow(root), files);
    EXPECT_EQ(readFile(root / "BIN/QUENDAL.COM"), readFile(QUENDAL_COM_PATH));
    EXPECT_TRUE(readFile(root / "SOURCE/QUENDAL/SOURCES.TGZ") == readFile(TARBALL_PATH))
        << "the FreeDOS package must carry the release's source tarball";
    for (const std::string& text : {files[0], files[2], files[3]})
        EXPECT_TRUE(hasDosLineEnds(readFile(root / text))) << text;
    EXPECT_TRUE(readFile(root / "DOC/QUENDAL/README.TXT") == readFile(FREEDOS_README_TXT_PATH))
        << "the FreeDOS package must carry its own README.TXT";

    const std::string lsm = readFile(root / "APPINFO/QUENDAL.LSM");
    EXPECT_TRUE(lsm.starts_with("Begin3\r\n")) << lsm;
    EXPECT_TRUE(lsm.ends_with("\r\nEnd\r\n")) << lsm;
    const std::string fields[] = {
        "Title: +Quendal",
        "Version: +" + std::regex_replace(version, std::regex("\\."), "\\."),
        "Entered-date: +[0-9]{4}-[0-9]{2}-[0-9]{2}",
        "Description: +.{10,}",
        "Keywords: +.+",
        "Author: +.+",
        "Maintained-by: +" + std::regex_replace(QUENDAL_MAINTAINER, std::regex("[.+]"), "\\$&"),
        "Platforms: +DOS",
        "Copying-policy: +MIT",
    };
    for (const std::string& field : fields)
        EXPECT_TRUE(std::regex_search(lsm, std::regex("\r\n" + field + "\r\n"))) << field;
}

// The newest version of the C library's symbols that a program takes, as
// its table of dynamic symbols names them ("memcpy@GLIBC_2.14").
std::string newestCLibrarySymbolOf(const std::string& program)
{
    const std::string symbols = run({"readelf", "--dyn-syms", "-W", program}).out;
    const std::regex version("@GLIBC_([0-9]+)\\.([0-9]+)");
    std::pair<int, int> newest = {0, 0};
    for (auto at = std::sregex_iterator(symbols.begin(), symbols.end(), version);
         at != std::sregex_iterator(); ++at)
        newest = std::max(newest, {std::stoi((*at)[1]), std::stoi((*at)[2])});
    return std::to_string(newest.first) + "." + std::to_string(newest.second);
}

TEST_F(Package, DebianPackageDependsOnTheCLibraryAsItsSymbolsSay)
{
    // The rule that the other CPUs' packages take their Depends by, and the
    // tests' reading of theirs, against dpkg-shlibdeps itself on this CPU's.
    SKIP_WITHOUT("dpkg-shlibdeps");
    const fs::path deb = makePackage("DEB", folder, ".deb");
    ASSERT_FALSE(deb.empty());
    const std::string depends = fieldOf(deb, "Depends");
    EXPECT_EQ(libcDependsOf(BUILT_QUENDAL), depends);
    EXPECT_EQ("libc" + cLibraryOf(BUILT_QUENDAL).substr(8) +
                  " (>= " + newestCLibrarySymbolOf(BUILT_QUENDAL) + ")\n",
              depends);
}

// What the ELF header of a program says of its CPU, as readelf words it:
// "Machine/Class/Data", and the ARM float ABI where the header names one.
std::string elfCpuOf(const std::string& program)
{
    const std::string header = run({"readelf", "--file-header", "-W", program}).out;
    std::string said;
    for (const char* field : {"Machine", "Class", "Data"}) {
        std::smatch value;
        if (std::regex_search(header, value, std::regex(std::string(field) + ": +(.*)")))
            said += (said.empty() ? "" : "/") + value[1].str();
    }
    std::smatch abi;
    if (std::regex_search(header, abi, std::regex("Flags: .*, (hard|soft)-float ABI")))
        said += "/" + abi[1].str() + "-float";
    return said;
}

// The CPU, as its ELF header says it, of the programs of a package of each
// RPM architecture, as rpm names them in /usr/lib/rpm/rpmrc.
const std::map<std::string, std::string> elfCpuOfRpmArchitecture = [] {
    const std::string little = "2's complement, little endian";
    const std::string big = "2's complement, big endian";
    return std::map<std::string, std::string>{
        {"aarch64", "AArch64/ELF64/" + little},
        {"alpha", "Alpha/ELF64/" + little},
        {"armv5tel", "ARM/ELF32/" + little + "/soft-float"},
        {"armv7hl", "ARM/ELF32/" + little + "/hard-float"},
        {"hppa", "HPPA/ELF32/" + big},
        {"i686", "Intel 80386/ELF32/" + little},
        {"m68k", "MC68000/ELF32/" + big},
        {"mips64el", "MIPS R3000/ELF64/" + little},
        {"mipsel", "MIPS R3000/ELF32/" + little},
        {"ppc", "PowerPC/ELF32/" + big},
        {"ppc64", "PowerPC64/ELF64/" + big},
        {"ppc64le", "PowerPC64/ELF64/" + little},
        {"riscv64", "RISC-V/ELF64/" + little},
        {"s390x", "IBM S/390/ELF64/" + big},
        {"sparc64", "Sparc v9/ELF64/" + big},
        {"x86_64", "Advanced Micro Devices X86-64/ELF64/" + little},
    };
}();

// Checks what every .rpm must be, native or foreign, for the program it was
// made from by a compiler: its header, its files, the program as tested,
// what it requires and what rpmlint says; the files unpacked in root.
void expectRpmOf(const fs::path& rpm, const std::string& program, const std::string& compiler,
                 const fs::path& root)
{
    SKIP_WITHOUT("rpm", "rpm2cpio", "rpmlint", "cpio");
    ASSERT_TRUE(fs::exists(rpm)) << rpm;
    const std::pair<std::string, std::string> fields[] = {
        {"NAME", "quendal"},
        {"VERSION", version},
        {"RELEASE", "1"},
        {"LICENSE", "MIT"},
        {"SUMMARY", "Tells which day of the week today is"},
        {"GROUP", "Applications/System"},
        {"PACKAGER", QUENDAL_MAINTAINER},
        {"BUILDHOST", "reproducible"},
        // Whatever this host's rpm would take by default.
        {"PAYLOADCOMPRESSOR", "gzip"},
    };
    for (const auto& [name, value] : fields)
        EXPECT_EQ(rpmField(rpm, name), value) << name;
    // Named for the CPU that its program's ELF header names.
    const std::string architecture = rpmField(rpm, "ARCH");
    const auto cpu = elfCpuOfRpmArchitecture.find(architecture);
    EXPECT_NE(cpu, elfCpuOfRpmArchitecture.end())
        << architecture << ": an RPM architecture the test does not know";
    if (cpu != elfCpuOfRpmArchitecture.end())
        EXPECT_EQ(cpu->second, elfCpuOf(program)) << architecture;
    EXPECT_TRUE(rpmField(rpm, "DESCRIPTION").starts_with("quendal writes today's weekday"));
    EXPECT_TRUE(run({"rpm", "-qp", "--changelog", rpm.string()})
                    .out.starts_with("* Wed Dec 23 2026 Quendal developers <"))
        << "the %changelog, from the changelog's newest entry";
    EXPECT_TRUE(rpmField(rpm, "CHANGELOGTEXT").find("A FreeDOS package.") != std::string::npos);

    // No folder that the system owns, nothing of Debian's.
    EXPECT_EQ(sortedLines(run({"rpm", "-qlp", rpm.string()}).out), filesOfTheRpm);
    fs::create_directories(root);
    ASSERT_EQ(run({"sh", "-c", "cd \"$1\" && rpm2cpio \"$0\" | cpio -idm --quiet", rpm.string(),
                   root.string()})
                  .status,
              0);
    EXPECT_TRUE(readFile(root / "usr/bin/quendal") == readFile(program))
        << "the package must ship the binary that was tested";

    // What rpm finds that the program needs, and no more; rpmlib() are rpm's own.
    std::string required;
    for (const std::string& line : sortedLines(run({"rpm", "-qp", "--requires", rpm.string()}).out))
        if (!line.starts_with("rpmlib("))
            required += line + "\n";
    const std::string needed = run({"/usr/lib/rpm/elfdeps", "--requires", program}).out;
    std::string neededSorted;
    for (const std::string& line : sortedLines(needed))
        neededSorted += line + "\n";
    EXPECT_EQ(required, neededSorted);
    const std::string cLibrary = cLibraryOf(program);
    ASSERT_NE(cLibrary, "") << program << " links no C library";
    EXPECT_NE(required.find(cLibrary + "(GLIBC_2.34)"), std::string::npos) << required;

    // A finding of the CPU's own, where its ABI gives every program an
    // executable stack, as hppa's does: there the C library and its loader
    // ask for one too, which every process then has, whatever its program
    // asks.
    std::map<std::string, std::string> ofItsCpu;
    if (stackOfAProgramLinkedBy(compiler) == "RWE")
        ofItsCpu["executable-stack"] = "the CPU's ABI gives every program an executable stack, "
                                       "and quendal has the stack that any program has there";
    expectRpmlintFindsOnlyWhatStands(rpm, ofItsCpu);
}

TEST_F(Package, RpmPackageHoldsTheTestedQuendalAndInstallsAndRemovesCleanly)
{
    SKIP_WITHOUT("rpm", "faketime");
    const fs::path rpm = makePackage("RPM", folder, ".rpm");
    ASSERT_FALSE(rpm.empty());
    std::string arch = run({"rpm", "--eval", "%{_target_cpu}"}).out;
    arch.pop_back();
    EXPECT_EQ(rpm.filename(), "quendal-" + version + "-1." + arch + ".rpm");
    expectRpmOf(rpm, BUILT_QUENDAL, CXX_COMPILER, folder / "unpacked");

    // Installed into a scratch root as rpm installs it, run, and removed.
    const fs::path root = folder / "root";
    const Outcome installed = run({"rpm", "--root", root.string(), "-i", "--nodeps", rpm.string()});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    expectQuendalRunsFrom(root);
    const Outcome removed = run({"rpm", "--root", root.string(), "-e", "quendal"});
    ASSERT_EQ(removed.status, 0) << removed.out << removed.err;
    // Nothing but rpm's own database, wherever this rpm keeps it.
    std::string database = run({"rpm", "--eval", "%{_dbpath}"}).out;
    database = database.substr(1, database.size() - 2) + "/";
    std::vector<std::string> left;
    for (const std::string& file : filesBelow(root))
        if (!file.starts_with(database))
            left.push_back(file);
    EXPECT_EQ(left, std::vector<std::string>{}) << "left behind by rpm -e";
}

// The zips' programs run from the folders that they are unpacked into, in
// DOSBox and under Wine, as their README.TXT tells.
class ZipInDosBox : public DosBox {};

TEST_F(ZipInDosBox, ReadmesBatchTakesTheBranchOfTheDayInTheDosFolder)
{
    SKIP_UNLESS_BUILT("quendal.exe", QUENDAL_EXE_PATH, WINDOWS_PACKAGES);
    SKIP_UNLESS_BUILT("quendal.exe for i686", QUENDAL_EXE32_PATH, WINDOWS32_PACKAGES);
    const fs::path zip = makePackage("ZIP", folder / "packages", "-dos-windows.zip");
    ASSERT_TRUE(unpackZip(zip, folder / "zip"));
    mounted = folder / "zip" / "DOS";
    expectBranchesOf(documentedBatch((folder / "zip" / "README.TXT").string()));
}

TEST_F(ZipInDosBox, FreeDosPackageRunsFromItsTree)
{
    const fs::path zip = makePackage("ZIP", folder / "packages", "quendal.zip");
    ASSERT_TRUE(unpackZip(zip, folder / "freedos"));
    mounted = folder / "freedos";
    const std::string fakeTime = referenceDay;
    runBatch(fakeTime, batch({"@ECHO OFF", "BIN\\QUENDAL.COM > OUT.TXT"}));
    EXPECT_EQ(onDrive("OUT.TXT"), runQuendal(fakeTime).out);
}

// The lines of a FreeDOS README.TXT's example blocks that start with a
// command, as DOS runs them.
std::string documentedCommands(const std::string& readme, const std::string& command)
{
    std::string lines;
    for (const std::string& line : linesOf(readFile(readme)))
        if (line.starts_with("    " + command + " "))
            lines += line.substr(4) + "\r\n";
    return lines;
}

TEST_F(ZipInDosBox, FreeDosReadmesCopyAndRemovalWorkAsWritten)
{
    // The route that needs nothing but COPY, on drive C: that holds the
    // package's tree and C:\DOS; then the package as UNZIP lays it out in
    // %DOSDIR%, and the removal, line for line.
    const fs::path zip = makePackage("ZIP", folder / "packages", "quendal.zip");
    mounted = folder / "freedos";
    ASSERT_TRUE(unpackZip(zip, mounted));
    ASSERT_TRUE(unpackZip(zip, mounted / "FDOS"));
    fs::create_directories(mounted / "DOS");
    const std::string readme = (mounted / "DOC/QUENDAL/README.TXT").string();
    const std::string copy = documentedCommands(readme, "COPY");
    const std::string removal =
        documentedCommands(readme, "DEL") + documentedCommands(readme, "RMDIR");
    ASSERT_NE(copy, "");
    ASSERT_NE(removal, "");
    const std::string fakeTime = referenceDay;
    runBatch(fakeTime, batch({"@ECHO OFF"}) + copy + "C:\\DOS\\QUENDAL.COM > OUT.TXT\r\n" +
                           "SET DOSDIR=C:\\FDOS\r\n" + removal);
    EXPECT_EQ(onDrive("OUT.TXT"), runQuendal(fakeTime).out);
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(mounted / "FDOS"))
        left.push_back(entry.path().lexically_relative(mounted / "FDOS").string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"APPINFO", "BIN", "DOC", "SOURCE"}))
        << "the removal leaves what is not FreeDOS's own";
}

class ZipUnderWine : public Wine {};

TEST_F(ZipUnderWine, ReadmesBatchTakesTheBranchOfTheDayInEachWindowsFolder)
{
    // QUENDAL must find QUENDAL.EXE there, not the .COM that 64-bit Windows
    // cannot run.
    SKIP_UNLESS_BUILT("quendal.com", QUENDAL_COM_PATH, DOS_PACKAGES);
    if (const std::string why = whyNoQuendalExe32(); !why.empty())
        GTEST_SKIP() << why;
    const fs::path zip = makePackage("ZIP", folder / "packages", "-dos-windows.zip");
    ASSERT_TRUE(unpackZip(zip, folder / "zip"));
    for (const std::string windows : {"WIN32", "WIN64"})
        expectBranchesOf(documentedBatch((folder / "zip" / "README.TXT").string()),
                         folder / "zip" / windows);
}

// The packages of the other CPUs, made by their own builds.
class ForeignPackage : public Package, public testing::WithParamInterface<LinuxBuild> {
protected:
    fs::path deb() const
    {
        const fs::path tree = fs::path(GetParam().command.back()).parent_path();
        return tree / ("quendal_" + version + "_" + GetParam().cpu + ".deb");
    }

    // A quendal unpacked from a package, run under this CPU's emulator.
    void expectToRunThere(const fs::path& program) const
    {
        std::vector<std::string> command = GetParam().command;
        command.back() = program.string();
        const std::string day = "@2040-06-01 12:00:00";
        const Outcome unpacked = run(underFakeTime(day, command));
        EXPECT_EQ(unpacked.out, runQuendal(day).out);
        EXPECT_EQ(unpacked.status, 5);
    }
};

TEST_P(ForeignPackage, HoldsWhatThisCpusHoldsAndRunsThere)
{
    SKIP_WITHOUT("faketime");
    ASSERT_TRUE(fs::exists(deb())) << deb();
    const auto field = [&](const std::string& name) { return fieldOf(deb(), name); };
    EXPECT_EQ(field("Architecture"), GetParam().cpu + "\n");
    EXPECT_EQ(field("Version"), version + "\n");
    // Debian names the C library's package by its soname, as any library's:
    // libc.so.6 is libc6's, alpha's libc.so.6.1 libc6.1's; at the version of
    // the newest of its symbols that the program takes, as dpkg-shlibdeps
    // gives it on this CPU, the one whose C library's symbols are here.
    const std::string cLibrary = cLibraryOf(GetParam().command.back());
    ASSERT_TRUE(cLibrary.starts_with("libc.so.")) << cLibrary;
    EXPECT_EQ(field("Depends"), "libc" + cLibrary.substr(8) + " (>= " +
                                    newestCLibrarySymbolOf(GetParam().command.back()) + ")\n");

    const fs::path native = makePackage("DEB", folder / "native", ".deb");
    const fs::path nativeRoot = folder / "native-root";
    const fs::path root = folder / "root";
    ASSERT_EQ(run({"dpkg-deb", "-x", native.string(), nativeRoot.string()}).status, 0);
    ASSERT_EQ(run({"dpkg-deb", "-x", deb().string(), root.string()}).status, 0);
    EXPECT_EQ(filesBelow(root), filesBelow(nativeRoot));
    for (const std::string& file : filesBelow(root / "usr/share"))
        EXPECT_EQ(readFile(root / "usr/share" / file), readFile(nativeRoot / "usr/share" / file))
            << file;
    EXPECT_EQ(readFile(root / "usr/bin/quendal"), readFile(GetParam().command.back()))
        << "the package must ship the binary that was tested";

    expectToRunThere(root / "usr/bin/quendal");
}

TEST_P(ForeignPackage, HasAnRpmThatRunsThere)
{
    SKIP_WITHOUT("faketime");
    const fs::path rpm =
        deb().parent_path() / ("quendal-" + version + "-1." + GetParam().rpmArchitecture + ".rpm");
    expectRpmOf(rpm, GetParam().command.back(), GetParam().compiler, folder / "root");

    expectToRunThere(folder / "root/usr/bin/quendal");
}

TEST_P(ForeignPackage, IsLintianClean)
{
    SKIP_WITHOUT("lintian");
    const Outcome lintian = lintianOn(deb());
    EXPECT_EQ(lintian.out, "");
    EXPECT_EQ(lintian.status, 0) << lintian.err;
}

INSTANTIATE_TEST_SUITE_P(On, ForeignPackage,
                         testing::ValuesIn(std::begin(linuxBuilds) + 1, std::end(linuxBuilds)),
                         nameOfLinuxBuild);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ForeignPackage);

} // namespace
