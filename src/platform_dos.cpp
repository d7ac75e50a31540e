// SPDX-License-Identifier: MIT
// The system services on MS-DOS, through INT 21h. The program is a .COM:
// code, data and stack share one 64 KiB segment. GCC's 16-bit mode emits
// 32-bit operations with size prefixes, so it needs a 386 or later; it uses
// no floating point, so no coprocessor.

#include "platform.h"

#include <cstdint>

// DOS starts a .COM at offset 0x100 with every segment register on the one
// segment and SP at its top. Be sure of DS, ES and SS, clear the upper half
// of ESP, which 32-bit addressing uses, and the direction flag, which GCC
// takes to be clear. main ends the process itself and never returns here.
asm(".section .start, \"ax\", @progbits\n"
    ".globl _start\n"
    "_start:\n"
    "    movw %cs, %ax\n"
    "    movw %ax, %ds\n"
    "    movw %ax, %es\n"
    "    movw %ax, %ss\n"
    "    movzwl %sp, %esp\n"
    "    cld\n"
    "    calll main\n"
    ".previous\n");

namespace {

// Whole 32-bit registers: DOS promises only their low halves, and a 386-aware
// kernel, disk cache or network redirector may leave anything in the upper.
struct DosRegisters {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// GCC keeps values in ESI, EDI and EBP across a call, so they are saved
// whole around the interrupt.
[[gnu::always_inline]] inline void callDos(DosRegisters& r)
{
    asm volatile("pushl %%esi\n\t"
                 "pushl %%edi\n\t"
                 "pushl %%ebp\n\t"
                 "int $0x21\n\t"
                 "popl %%ebp\n\t"
                 "popl %%edi\n\t"
                 "popl %%esi"
                 : "+a"(r.eax), "+b"(r.ebx), "+c"(r.ecx), "+d"(r.edx)
                 :
                 : "memory");
}

} // namespace

CalendarDate todayDate()
{
    DosRegisters r{.eax = 0x2A00}; // get system date: CX year, DH month, DL day
    callDos(r);
    return {static_cast<std::uint16_t>(r.ecx), static_cast<std::uint8_t>(r.edx >> 8),
            static_cast<std::uint8_t>(r.edx)};
}

void writeText(std::string_view text)
{
    // Writing no bytes would cut a file short at its current place.
    if (text.empty())
        return;
    // Through handle 1, so that redirection to a file, a pipe or NUL works.
    // DOS writes all of it or, on a full disk, what fits: nothing is left
    // that another call could place.
    DosRegisters r{.eax = 0x4000, // write to handle
                   .ebx = 1,
                   .ecx = static_cast<std::uint16_t>(text.size()),
                   .edx =
                       static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(text.data()))};
    callDos(r);
}

void endProcess(int status)
{
    DosRegisters r{.eax = 0x4C00 | (static_cast<std::uint32_t>(status) & 0xFF)}; // exit with code
    callDos(r);
    __builtin_unreachable();
}
