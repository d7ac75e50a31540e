// SPDX-License-Identifier: MIT
// The release packages, made by CPack as the package target makes them.
#pragma once

#include <filesystem>
#include <string>

// Makes the packages of one CPack generator (DEB, ZIP) in folder; the path of
// the one whose name ends in suffix, empty when CPack made none such.
std::filesystem::path makePackage(const std::string& generator, const std::filesystem::path& folder,
                                  const std::string& suffix);

// The Depends that cmake/libc_depends.cmake gives a program, with its line end.
std::string libcDependsOf(const std::string& program);

// Unpacks a zip into folder; whether it could.
bool unpackZip(const std::filesystem::path& zip, const std::filesystem::path& folder);
