// SPDX-License-Identifier: MIT
// The examples that the documents give, taken from the documents themselves,
// so that what the tests run is what a reader copies.
#pragma once

#include "build_facts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The batch file that a document shows, with DOS line ends: the ```bat block
// of a Markdown file, the .nf block of a man page that tests ERRORLEVEL, or
// the block of a text file indented by four blanks that starts @ECHO OFF.
// Empty when the document shows none.
std::string documentedBatch(const std::string& document);

// The first command that a document shows, in a block indented by four
// blanks, that starts with start; empty when it shows none.
std::string documentedLine(const std::string& document, const std::string& start);

// The words in backquotes of one column of every table of a Markdown
// document, the column whose heading is heading.
std::vector<std::string> wordsOfColumn(const std::string& document, const std::string& heading);

// The documents that show it: README.md, the man page, and the README.TXT
// of each zip.
const char* const documentsWithABatchFile[] = {SOURCE_DIR "/README.md", SOURCE_DIR "/doc/quendal.1",
                                               README_TXT_PATH, FREEDOS_README_TXT_PATH};

// A test's name for a document: its file name's letters and digits.
std::string nameOfDocument(const testing::TestParamInfo<const char*>& info);

// The branch that the documented batch file takes on a day, as it echoes it.
struct BatchBranch {
    const char* day;
    const char* echoed;
};
const BatchBranch batchBranches[] = {
    {"2024-12-21", "Weekend\r\n"},     // Saturday
    {"2025-01-05", "Weekend\r\n"},     // Sunday
    {"2024-12-16", "Working day\r\n"}, // Monday
    {"2024-12-20", "Working day\r\n"}, // Friday
};
