// SPDX-License-Identifier: MIT
#include "tools.h"

#include "build_facts.h"
#include "files.h"
#include "process.h"

#include <sstream>

// Turns an absent tool or program into a skip reason: missingTool stops at the first tool not on
// PATH and looks it up through packagesOf, which reads the table afresh each call; notBuilt is
// handed its packages.
std::string packagesOf(const std::string& tool)
{
    std::istringstream table(readFile(SOURCE_DIR "/tests/tools.txt"));
    for (std::string line; std::getline(table, line);) {
        std::istringstream words(line);
        std::string name;
        // The whole first word must match, and the first such line wins: "foo bar baz" gives "bar
        // baz" for foo, nothing for fo.
        if (words >> name && name == tool) {
            std::string packages;
            for (std::string package; words >> package;)
                packages += (packages.empty() ? "" : " ") + package;
            return packages;
        }
    }
    return "";
}

std::string missingTool(std::initializer_list<std::string> tools)
{
    for (const std::string& tool : tools) {
        if (onPath(tool))
            continue;
        const std::string packages = packagesOf(tool);
        // Empty both for a tool without a line and for a line without packages.
        return tool + " is missing: " +
               (packages.empty() ? "tests/tools.txt names no package for it"
                                 : "apt-get install " + packages);
    }
    return "";
}

std::string notBuilt(const std::string& program, const std::string& path,
                     const std::string& packages)
{
    return path.empty() ? program + " was not built: apt-get install " + packages : "";
}
