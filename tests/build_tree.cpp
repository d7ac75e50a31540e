// SPDX-License-Identifier: MIT
#include "build_tree.h"

#include "text.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

// Runs tar, CMake and the tree's own build tool as child processes, to copy the sources, build a
// tree and read back what it can build. The target list is parsed in one place; the exact-name
// lookup and the list of cross-built CPUs both work from it, so each call of either starts the
// build tool again.
bool copySources(const std::string& to)
{
    return run({"sh", "-c",
                "mkdir -p \"$1\" && tar -C \"$0\" --exclude-tag-all=CMakeCache.txt -cf - . | "
                "tar -C \"$1\" -xf -",
                SOURCE_DIR, to})
               .status == 0;
}

std::vector<std::string> configureCommand(const std::string& sources, const std::string& tree,
                                          const std::vector<std::string>& options)
{
    std::vector<std::string> command = {CMAKE_COMMAND,
                                        "-S",
                                        sources,
                                        "-B",
                                        tree,
                                        "-G",
                                        CMAKE_GENERATOR_NAME,
                                        "-DCMAKE_CXX_COMPILER=" CXX_COMPILER};
    // The options go last, so a -D among them overrides the same variable set above.
    command.insert(command.end(), options.begin(), options.end());
    return command;
}

Outcome makeInstallableTree(const std::string& tree)
{
    const Outcome configured =
        run(configureCommand(SOURCE_DIR, tree, {"-DBUILD_TESTING=OFF", "-DQUENDAL_LINUX_CPUS="}));
    if (configured.status != 0)
        return configured;
    return run(
        {CMAKE_COMMAND, "--build", tree, "--target", "quendal", "man_page", "debian_changelog"});
}

std::vector<std::string> targetsOf(const std::string& tree)
{
    // A line each, as Make ("... name") or Ninja ("name: phony") lists them.
    std::vector<std::string> targets;
    for (const std::string& line :
         linesOf(run({CMAKE_COMMAND, "--build", tree, "--target", "help"}).out)) {
        const std::string named = line.starts_with("... ") ? line.substr(4) : line;
        // The whole line stays where no ": " is found: "... quendal" and "quendal: phony" both
        // give "quendal".
        const std::string name = named.substr(0, named.find(": "));
        // Here either character alone rules a name out, which drops headings and Make's "all (the
        // default ...)".
        if (!name.empty() && name.find_first_of(": ") == std::string::npos)
            targets.push_back(name);
    }
    return targets;
}

bool hasTarget(const std::string& tree, const std::string& target)
{
    // Kept in a local, as both iterators below must come from the same vector.
    const std::vector<std::string> targets = targetsOf(tree);
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

std::vector<std::string> crossBuildsOf(const std::string& tree)
{
    // quendal_CPU for each CPU with a toolchain file; quendal_com and the
    // like are other platforms' programs.
    const std::vector<std::string> knownCpus = wordsOf(KNOWN_LINUX_CPUS);
    std::vector<std::string> cpus;
    // The prefix is 8 characters long, so "quendal_aarch64" is looked up as "aarch64".
    for (const std::string& target : targetsOf(tree))
        if (target.starts_with("quendal_") &&
            std::find(knownCpus.begin(), knownCpus.end(), target.substr(8)) != knownCpus.end())
            cpus.push_back(target.substr(8));
    std::sort(cpus.begin(), cpus.end());
    return cpus;
}

int buildJobs()
{
    const char* given = std::getenv("JOBS");
    // atoi gives 0 for text that starts with no number, so such a JOBS counts as unset, as does a
    // negative one; "8x" gives 8.
    const int jobs = given != nullptr ? std::atoi(given) : 0;
    if (jobs > 0)
        return jobs;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 when it cannot tell, which gives 2 jobs.
    return processors > 0 ? static_cast<int>(processors) : 2;
}
