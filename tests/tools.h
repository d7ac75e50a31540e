// SPDX-License-Identifier: MIT
// The tools that a test needs, from the table of tests/tools.txt.
#pragma once

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

// Why a test cannot run: the first of the tools it names that is not on
// PATH, and the packages that bring it; "" when they are all there.
std::string missingTool(std::initializer_list<std::string> tools);

// Skips the test, saying what to install, unless every tool named is there.
#define SKIP_WITHOUT(...)                                                                          \
    if (const std::string missing = missingTool({__VA_ARGS__}); !missing.empty())                  \
    GTEST_SKIP() << missing
