// SPDX-License-Identifier: MIT
// What the tests ask of a text, and the words of a list that the build or a
// document gives, blanks between them.
#pragma once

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
