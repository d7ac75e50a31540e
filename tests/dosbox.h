// SPDX-License-Identifier: MIT
// quendal.com in a headless DOSBox under faketime, as a batch file runs it:
// the fixture of every test that runs a DOS program.
#pragma once

#include "scratch.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

// A batch file's lines, each ended as DOS ends them.
std::string batch(std::initializer_list<std::string> lines);

// LEVEL.BAT, which every drive C: holds, and the line that has it write the
// exit status of the command before as a number into file.
std::string levelBat();
std::string levelToFile(const std::string& file);

// Why quendal.com cannot be tested here; "" when it can.
std::string whyNoQuendalCom();

class DosBox : public testing::Test {
protected:
    void SetUp() override;

    // The folder that DOSBox mounts as drive C:, which holds QUENDAL.COM
    // and LEVEL.BAT, unless a test mounts another.
    const std::filesystem::path& drive() const { return mounted; }

    // A file of drive C:, as DOS left it; empty when there is none.
    std::string onDrive(const std::string& name) const;

    // The number in a file that levelToFile wrote.
    std::string levelIn(const std::string& name) const;

    // Runs RUN.BAT on drive C: in a headless DOSBox, whose clock faketime
    // sets, within dosboxSeconds.
    void runBatch(const std::string& fakeTime, const std::string& runBat);

    // Runs a documented batch file in drive C: on the days of batchBranches,
    // expecting the branch of each day.
    void expectBranchesOf(const std::string& documented);

    static constexpr int dosboxSeconds = 60;

    ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    std::filesystem::path mounted;
};
