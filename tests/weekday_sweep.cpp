// SPDX-License-Identifier: MIT
// Writes "5102040 inputs, digest 89abcdef\r\n" for sweepWeekdays(), through
// the platform's writeText, and ends with 0: built for every system that
// quendal is built for, by its compiler and with its flags, so that each
// build of the calculation can be held to this one's.

#include "weekday_sweep.h"
#include "platform.h"

using namespace std::literals;

namespace {

// value in base, digits right-aligned in the end of buffer; the text.
std::string_view digitsOf(std::uint32_t value, std::uint32_t base, char (&buffer)[10])
{
    std::size_t start = sizeof buffer;
    do {
        buffer[--start] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    return {buffer + start, sizeof buffer - start};
}

} // namespace

int main()
{
    const SweepResult result = sweepWeekdays();
    char buffer[10];
    writeText(digitsOf(result.inputs, 10, buffer));
    writeText(" inputs, digest "sv);
    writeText(digitsOf(result.digest, 16, buffer));
    writeText("\r\n"sv);
    endProcess(0);
}
