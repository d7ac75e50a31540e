// SPDX-License-Identifier: MIT
#include "fake_platform.h"

#include "platform.h"

#include <cstdlib>
#include <utility>

namespace {

// Text gathers here over successive writeText calls until takeWrittenText moves it out, leaving it
// empty for the next check.
std::string written;

} // namespace

std::string takeWrittenText()
{
    return std::exchange(written, {});
}

CalendarDate todayDate()
{
    return {};
}

void writeText(std::string_view text)
{
    written += text;
}

void endProcess(int)
{
    std::abort();
}
