// SPDX-License-Identifier: MIT
// quendal.exe under Wine and faketime: the fixture of every test that runs a
// Windows program, with a Wine prefix of its own for the tests of a suite.
#pragma once

#include "process.h"
#include "scratch.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The Windows version that a program's header asks for, "MAJOR.MINOR", as
// objdump -p shows the header; "" where it shows none.
std::string windowsVersionAskedFor(const std::string& headers);

// Why quendal.exe cannot be tested here; "" when it can.
std::string whyNoQuendalExe();

// Why the i686 quendal.exe cannot be tested here, beyond whyNoQuendalExe.
std::string whyNoQuendalExe32();

class Wine : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // A Windows command in a folder, the suite's unless named, under
    // faketime, within wineSeconds.
    static Outcome runAt(const std::string& fakeTime, const std::vector<std::string>& command,
                         const std::filesystem::path& in = folder);

    // A command with the suite's Wine prefix, in a folder.
    static std::vector<std::string> wine(const std::vector<std::string>& command,
                                         const std::filesystem::path& in = folder);

    // Runs a documented batch file as week.bat in a folder that holds
    // quendal.exe, on the days of batchBranches, expecting each day's branch.
    static void expectBranchesOf(const std::string& documented, const std::filesystem::path& in);

    static constexpr int wineSeconds = 120;

    // The suite's folder, which holds quendal.exe, the prefix, and what Wine
    // leaves in its temporary folder.
    static inline std::unique_ptr<ScratchFolder> scratch;
    static inline std::filesystem::path folder;
    static inline bool settled = false;
    static inline std::string whyNotSettled;
};
