// SPDX-License-Identifier: MIT
// Trees that a test configures and builds of its own from these sources: the
// fixture that gives each such test a folder, and what configures, lists and
// builds one.
#pragma once

#include "build_facts.h"
#include "process.h"
#include "project.h"
#include "scratch.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Copies the sources, their git checkout with them but no build tree, into a
// new folder; whether it could.
bool copySources(const std::string& to);

// What configures a tree of a test's own from sources, with the generator and
// the compiler of the build that runs the tests, and the options given.
std::vector<std::string> configureCommand(const std::string& sources, const std::string& tree,
                                          const std::vector<std::string>& options = {});

// Configures a tree of a test's own, for this CPU alone and without tests,
// and builds what an install puts in: the program, its man page and
// changelog. The outcome of the step that failed, or of the build.
Outcome makeInstallableTree(const std::string& tree);

// The targets that a configured tree can build.
std::vector<std::string> targetsOf(const std::string& tree);
bool hasTarget(const std::string& tree, const std::string& target);

// The CPUs that a configured tree cross-builds quendal for, in order.
std::vector<std::string> crossBuildsOf(const std::string& tree);

// How many jobs a build that a test starts may run at once: JOBS, as
// scripts/test-all is given it, else one for each processor.
int buildJobs();

class Build : public testing::Test {
protected:
    ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
};

// What configures a tree with every compiler hidden from find_program, which
// searches /usr/bin and /bin, and the options given; what the build is to
// find is named outright.
inline std::vector<std::string> withoutCompilers(const std::filesystem::path& tree,
                                                 const std::vector<std::string>& options)
{
    return joined({CMAKE_COMMAND, "-S", SOURCE_DIR, "-B", tree.string(), "-DBUILD_TESTING=OFF",
                   "-DCMAKE_IGNORE_PATH=/usr/bin;/bin", "-DCMAKE_CXX_COMPILER=/usr/bin/g++",
                   "-DCMAKE_MAKE_PROGRAM=/usr/bin/make", "-DCMAKE_AR=/usr/bin/ar",
                   "-DCMAKE_RANLIB=/usr/bin/ranlib", "-DCMAKE_STRIP=/usr/bin/strip"},
                  options);
}
