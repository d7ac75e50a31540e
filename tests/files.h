// SPDX-License-Identifier: MIT
// Files that the tests read and write, byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The files and links below a folder, by their paths from it, in order.
std::vector<std::string> filesBelow(const std::string& folder);

// The bytes of a file that a program wrote; empty when there is none.
std::string readFile(const std::string& path);

// Writes text into a file, byte for byte.
void writeFile(const std::filesystem::path& path, const std::string& text);
