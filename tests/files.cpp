// SPDX-License-Identifier: MIT
#include "files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

// Lists, reads and writes files for the tests, in binary mode so that no byte is translated.
std::vector<std::string> filesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    // is_directory follows links, so is_symlink keeps a link to a folder in the list; the iterator
    // does not descend into it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory() || entry.is_symlink())
            files.push_back(entry.path().lexically_relative(folder).string());
    // The iterator's order is unspecified.
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}
