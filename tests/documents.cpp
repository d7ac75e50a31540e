// SPDX-License-Identifier: MIT
#include "documents.h"

#include "files.h"
#include "process.h"
#include "text.h"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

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
                batch.clear();
            } else if (inside) {
                batch += line + "\r\n";
            }
        } else {
            if (line == "    @ECHO OFF")
                inside = true;
            else if (line.substr(0, 4) != "    ")
                inside = false;
            if (inside)
                batch += line.substr(4) + "\r\n";
        }
    }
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
    std::erase_if(name, [](unsigned char c) { return !std::isalnum(c); });
    return name;
}
