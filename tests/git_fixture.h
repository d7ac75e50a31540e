// SPDX-License-Identifier: MIT
// Git checkouts that a test makes of its own, committed by a user of the
// test's, whatever the machine's git configuration holds.
#pragma once

#include "process.h"

#include <filesystem>
#include <string>
#include <vector>

// git with words, in checkout, and the environment's variables given
// ("NAME=value") set for it.
Outcome git(const std::filesystem::path& checkout, const std::vector<std::string>& words,
            const std::vector<std::string>& environment = {});

// Makes folder a repository whose one commit, of message, holds every file
// in it; the first step that failed, else the commit's outcome.
Outcome commitEverything(const std::filesystem::path& folder, const std::string& message,
                         const std::vector<std::string>& environment = {});
