// SPDX-License-Identifier: MIT
// A folder of a test's own.
#pragma once

#include <filesystem>

// A new, empty folder in the temporary folder, or in another, removed
// whole, with all that the test left in it, when it goes.
class ScratchFolder {
public:
    explicit ScratchFolder(
        const std::filesystem::path& in = std::filesystem::temp_directory_path());
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};
