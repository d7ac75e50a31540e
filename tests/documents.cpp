// SPDX-License-Identifier: MIT
#include "documents.h"

#include "files.h"
#include "process.h"
#include "text.h"

#include <cctype>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

// Reads a document line by line and pulls out the examples it shows, for tests to run or check.
// The ending of the document's name decides how a batch block is recognised, while commands and
// table columns are found by their own marks. Nothing is kept between calls, and what is not found
// comes back empty.
bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

std::string documentedBatch(const std::string& document)
{
    std::string batch;
    bool inside = false;
    for (const std::string& line : linesOf(readFile(document))) {
        if (endsWith(document, ".md")) {
            // The closing fence is tested before a line is added and the opening one after, so
            // neither lands in the batch.
            if (line == "```")
                inside = false;
            else if (inside)
                batch += line + "\r\n";
            if (line == "```bat")
                inside = true;
        } else if (endsWith(document, ".1")) {
            if (line == ".fi" && inside && batch.find("ERRORLEVEL") != std::string::npos)
                return batch;
            if (line == ".nf") {
                inside = true;
                // Drops the text of an earlier block that had no ERRORLEVEL.
                batch.clear();
            } else if (inside) {
                batch += line + "\r\n";
            }
        } else {
            if (line == "    @ECHO OFF")
                inside = true;
            else if (line.substr(0, 4) != "    ")
                inside = false;
            // Inside means four leading blanks here, so substr(4) cannot throw; an empty line ends
            // the block.
            if (inside)
                batch += line.substr(4) + "\r\n";
        }
    }
    // A man page gets here without a matching block, yet batch may still hold the last one's text.
    return endsWith(document, ".1") ? "" : batch;
}

std::string documentedLine(const std::string& document, const std::string& start)
{
    for (const std::string& line : linesOf(readFile(document)))
        if (line.starts_with("    " + start))
            return line.substr(4);
    return "";
}

std::string nameOfDocument(const testing::TestParamInfo<const char*>& info)
{
    const std::filesystem::path path = info.param;
    std::string name = path.parent_path().filename() == "FREEDOS" ? "FreeDos" : "";
    name += path.filename().string();
    // GoogleTest takes no dots in these names: README.md becomes READMEmd.
    std::erase_if(name, [](unsigned char c) { return !std::isalnum(c); });
    return name;
}

std::vector<std::string> wordsOfColumn(const std::string& document, const std::string& heading)
{
    std::vector<std::string> words;
    // Counted from 1, with 0 for no such column in this table: in "| a | run |", run is 2.
    std::size_t column = 0;
    for (const std::string& line : linesOf(readFile(document))) {
        if (!line.starts_with("|")) {
            column = 0;
            continue;
        }
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');)
            cells.push_back(cell);
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i] == " " + heading + " ")
                column = i + 1;
        // Skips the heading row itself and rows too short to reach the column.
        if (column == 0 || column > cells.size() || cells[column - 1].starts_with(" " + heading))
            continue;
        const std::string& cell = cells[column - 1];
        const std::regex quoted("`([^`]+)`");
        for (auto word = std::sregex_iterator(cell.begin(), cell.end(), quoted);
             word != std::sregex_iterator(); ++word)
            words.push_back((*word)[1]);
    }
    return words;
}
