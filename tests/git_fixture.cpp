// SPDX-License-Identifier: MIT
#include "git_fixture.h"

// Runs git through env, so that the variables given reach that one run alone, and builds a
// one-commit repository from such runs.
Outcome git(const std::filesystem::path& checkout, const std::vector<std::string>& words,
            const std::vector<std::string>& environment)
{
    std::vector<std::string> command = joined({"env"}, environment);
    // The -c settings are options of git itself, so they must stand before the subcommand in
    // words.
    command = joined(command, {"git", "-C", checkout.string(), "-c", "user.name=Test", "-c",
                               "user.email=test@example.org"});
    return run(joined(command, words));
}

Outcome commitEverything(const std::filesystem::path& folder, const std::string& message,
                         const std::vector<std::string>& environment)
{
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"init", "-q"}, std::vector<std::string>{"add", "-A"}}) {
        const Outcome step = git(folder, words);
        if (step.status != 0)
            return step;
    }
    // Only the commit gets the caller's variables; init and add run without them.
    return git(folder, {"commit", "-q", "-m", message}, environment);
}
