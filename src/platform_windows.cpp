// SPDX-License-Identifier: MIT
// The system services on the Windows console: the local date from
// GetLocalTime, raw bytes through WriteFile on the standard output handle, so
// that nothing translates or doubles the line ends, and ExitProcess.

#include "platform.h"

#include <windows.h>

CalendarDate todayDate()
{
    SYSTEMTIME local;
    GetLocalTime(&local);
    return {local.wYear, local.wMonth, local.wDay};
}

void writeText(std::string_view text)
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0)
            return; // a closed pipe, a full disk, no handle at all: the run goes on
        text.remove_prefix(written);
    }
}

void endProcess(int status)
{
    ExitProcess(static_cast<UINT>(status & 0xFF));
}
