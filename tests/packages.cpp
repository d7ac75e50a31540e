// SPDX-License-Identifier: MIT
#include "packages.h"

#include "process.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

fs::path makePackage(const std::string& generator, const fs::path& folder,
                     const std::string& suffix)
{
    fs::create_directories(folder);
    const Outcome cpack =
        run({CPACK_COMMAND, "-G", generator, "--config", CPACK_CONFIG, "-B", folder.string()});
    EXPECT_EQ(cpack.status, 0) << cpack.out << cpack.err;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
            return entry.path();
    }
    return {};
}

std::string libcDependsOf(const std::string& program)
{
    return run({CMAKE_COMMAND, "-DPROGRAM=" + program, "-P",
                SOURCE_DIR "/cmake/libc_depends.cmake"})
        .err;
}

bool unpackZip(const fs::path& zip, const fs::path& folder)
{
    fs::create_directories(folder);
    return run({"sh", "-c", "cd \"$1\" && \"$0\" -E tar xf \"$2\"", CMAKE_COMMAND, folder.string(),
                zip.string()})
               .status == 0;
}
