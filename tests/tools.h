// SPDX-License-Identifier: MIT
// The tools that a test needs, from the table of tests/tools.txt.
#pragma once

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

// The packages that tests/tools.txt names for a tool, blanks between them.
std::string packagesOf(const std::string& tool);

// Why a test cannot run: the first of the tools it names that is not on
// PATH, and the packages that bring it; "" when they are all there.
std::string missingTool(std::initializer_list<std::string> tools);

// Skips the test, saying what to install, unless every tool named is there.
#define SKIP_WITHOUT(...)                                                                          \
    if (const std::string missing = missingTool({__VA_ARGS__}); !missing.empty())                  \
    GTEST_SKIP() << missing

// Why a test of a program of the build cannot run: the build did not make it
// (its path is empty), and the packages that would have it made; "" when it
// did.
std::string notBuilt(const std::string& program, const std::string& path,
                     const std::string& packages);

// Skips the test, saying what to install, unless the build made the program.
#define SKIP_UNLESS_BUILT(program, path, packages)                                                 \
    if (const std::string missing = notBuilt(program, path, packages); !missing.empty())           \
    GTEST_SKIP() << missing
