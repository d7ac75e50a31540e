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

// The protections of the stack and of control flow that Debian compiles its
// packages with (dpkg-buildflags with hardening=+all), where a CPU's
// compiler has them.
inline const std::vector<std::string> debiansCompilerProtections = {
    "-fstack-protector-strong", "-fstack-clash-protection", "-fcf-protection"};

// Those of Debian's protections that a compiler takes.
std::vector<std::string> protectionsTakenBy(const std::string& compiler);

// The highest level of fortified calls, 1 to 3, that _FORTIFY_SOURCE gets
// of the C library of a compiler at -O2; 0 where it has none.
int fortifyLevelOf(const std::string& compiler);

// What hardening-check says of a program of a few lines, none of whose
// frames is larger than a page, that a compiler builds with every one of
// Debian's protections that it takes, line by line, as "name: verdict".
std::vector<std::string> hardeningCheckOfAProgramBuiltBy(const std::string& compiler);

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
