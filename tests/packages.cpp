// SPDX-License-Identifier: MIT
#include "packages.h"

#include "faketime.h"
#include "process.h"
#include "report_text.h"
#include "text.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <regex>

namespace fs = std::filesystem;

// Builds release packages with CPack and inspects them through outside tools, each started by
// run() and judged by its output or exit status. A test first obtains a package path from
// makePackage, then unpacks it, queries it or hands it to the two expect functions. Those record
// failures through non-fatal gtest checks, so a caller carries on after one and must itself look
// for an empty path.
fs::path makePackage(const std::string& generator, const fs::path& folder,
                     const std::string& suffix)
{
    fs::create_directories(folder);
    const Outcome cpack =
        run({CPACK_COMMAND, "-G", generator, "--config", CPACK_CONFIG, "-B", folder.string()});
    EXPECT_EQ(cpack.status, 0) << cpack.out << cpack.err;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The size test comes first because the unsigned subtraction would wrap for a name shorter
        // than suffix, and substr would then throw.
        if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
            return entry.path();
    }
    return {};
}

std::string libcDependsOf(const std::string& program)
{
    return run({CMAKE_COMMAND, "-DPROGRAM=" + program, "-P",
                SOURCE_DIR "/cmake/libc_depends.cmake"})
        .err;
}

std::string cLibraryOf(const std::string& program)
{
    std::smatch soname;
    // Kept in a named string because the smatch holds iterators into it.
    const std::string dynamic = run({"readelf", "--dynamic", "-W", program}).out;
    // A line ending in "[libc.so.6]" yields "libc.so.6"; a plain "libc.so" has no digits after it
    // and yields "".
    return std::regex_search(dynamic, soname,
                             std::regex("\\(NEEDED\\).*\\[(libc\\.so\\.[0-9.]+)\\]"))
               ? soname[1].str()
               : "";
}

bool unpackZip(const fs::path& zip, const fs::path& folder)
{
    fs::create_directories(folder);
    // The shell gets the paths as $0, $1 and $2, so blanks in them need no escaping. A relative
    // zip would be looked up from folder, after the cd.
    return run({"sh", "-c", "cd \"$1\" && \"$0\" -E tar xf \"$2\"", CMAKE_COMMAND, folder.string(),
                zip.string()})
               .status == 0;
}

std::string rpmField(const fs::path& rpm, const std::string& name)
{
    return run({"rpm", "-qp", "--queryformat", "%{" + name + "}", rpm.string()}).out;
}

std::vector<std::string> sortedLines(const std::string& text)
{
    std::vector<std::string> lines = linesOf(text);
    std::sort(lines.begin(), lines.end());
    return lines;
}

void expectRpmlintFindsOnlyWhatStands(const fs::path& rpm,
                                      const std::map<std::string, std::string>& ofItsCpu)
{
    std::map<std::string, std::string> standing = {
        {"no-signature", "a release is signed with the maintainer's key, which no build holds"},
        {"no-url-tag", "quendal has no home page for the RPM to give"},
        {"no-manual-page-for-binary",
         "rpmlint looks for the man page by its section, \"1\", not its name; the file "
         "list above holds man1/quendal.1.gz"},
    };
    // insert keeps an entry already there, so ofItsCpu cannot replace a reason above.
    standing.insert(ofItsCpu.begin(), ofItsCpu.end());
    const Outcome lint = run({"rpmlint", "-c", SOURCE_DIR "/tests/rpmlint.toml", rpm.string()});
    // From "quendal.x86_64: W: no-url-tag" this captures "no-url-tag"; lines of another shape,
    // such as a summary, are skipped.
    const std::regex finding("^quendal\\.[^:]+: [EW]: ([a-z0-9-]+)");
    int findings = 0;
    for (const std::string& line : sortedLines(lint.out)) {
        std::smatch parts;
        if (!std::regex_search(line, parts, finding))
            continue;
        ++findings;
        EXPECT_TRUE(standing.contains(parts[1])) << line;
    }
    // Without this count, an rpmlint that failed to start would pass.
    EXPECT_GT(findings, 0) << "rpmlint said nothing at all:\n" << lint.out << lint.err;
}

void expectQuendalRunsFrom(const fs::path& root)
{
    const Outcome ran = run(underFakeTime(referenceDay, {(root / "usr/bin/quendal").string()}));
    EXPECT_EQ(ran.out, runQuendal(referenceDay).out) << root;
    EXPECT_EQ(ran.status, 6) << root;
}
