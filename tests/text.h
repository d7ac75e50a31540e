// SPDX-License-Identifier: MIT
// What the tests ask of a text: whether it holds a part, its lines, its end,
// and the words of a list that the build or a document gives, blanks between
// them.
#pragma once

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

inline std::vector<std::string> wordsOf(const std::string& text)
{
    std::istringstream words(text);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// The lines of a text, without their line ends, LF or CR LF.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The last size characters of a text, the end of a long log worth showing.
inline std::string endOf(const std::string& text, std::size_t size)
{
    return text.substr(text.size() - std::min(text.size(), size));
}
