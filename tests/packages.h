// SPDX-License-Identifier: MIT
// The release packages, made by CPack as the package target makes them, and
// what every package of quendal must hold and do, whichever tool made it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Makes the packages of one CPack generator (DEB, ZIP) in folder; the path of
// the one whose name ends in suffix, empty when CPack made none such.
std::filesystem::path makePackage(const std::string& generator, const std::filesystem::path& folder,
                                  const std::string& suffix);

// The Depends that cmake/libc_depends.cmake gives a program, with its line end.
std::string libcDependsOf(const std::string& program);

// The soname of the C library that a program links, as its dynamic section
// names it: libc.so.6, or libc.so.6.1 on alpha.
std::string cLibraryOf(const std::string& program);

// Unpacks a zip into folder; whether it could.
bool unpackZip(const std::filesystem::path& zip, const std::filesystem::path& folder);

// A field of an RPM package's header, as rpm's query format names it.
std::string rpmField(const std::filesystem::path& rpm, const std::string& name);

// The lines of a text, in order.
std::vector<std::string> sortedLines(const std::string& text);

// The files of quendal's .rpm, however it is built.
inline const std::vector<std::string> filesOfTheRpm = {"/usr/bin/quendal",
                                                       "/usr/share/doc/quendal",
                                                       "/usr/share/doc/quendal/changelog",
                                                       "/usr/share/licenses/quendal",
                                                       "/usr/share/licenses/quendal/LICENSE",
                                                       "/usr/share/man/man1/quendal.1.gz"};

// Checks that rpmlint, as Fedora and openSUSE configure it
// (tests/rpmlint.toml), finds nothing in an .rpm but three findings that
// stand, each for its reason, and those of its CPU given, each with its own.
void expectRpmlintFindsOnlyWhatStands(const std::filesystem::path& rpm,
                                      const std::map<std::string, std::string>& ofItsCpu = {});

// Checks that the quendal installed or unpacked below root reports the
// reference day as this build's quendal does, and ends with its number.
void expectQuendalRunsFrom(const std::filesystem::path& root);
