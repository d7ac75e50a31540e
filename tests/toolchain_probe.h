// SPDX-License-Identifier: MIT
// What a CPU's compiler gives a program of a few lines of the tests' own:
// the facts that each CPU's quendal is expected to have, found where the
// CPU's toolchain decides them, not from a list of CPUs.
#pragma once

#include <string>
#include <vector>

// Whether a compiler takes a flag with warnings as errors: one that has
// nothing for the CPU may only warn of it.
bool compilerTakes(const std::string& compiler, const std::string& flag);

// The access that a program's stack is given, as its GNU_STACK header asks
// it: "RW", or "RWE" for an executable one; "none" where it has no such
// header, and "" where it is no program.
std::string stackOf(const std::string& program);

// The stack that a compiler gives a program that it links asking nothing of
// it, as stackOf tells it: an executable one where the CPU's ABI has it so.
std::string stackOfAProgramLinkedBy(const std::string& compiler);

// What uname -m tells a program that a compiler built, run by the words
// given before it (an emulator and its options, or none).
std::string machineAsUnameSays(const std::string& compiler, const std::vector<std::string>& runner);
