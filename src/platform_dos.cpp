// SPDX-License-Identifier: MIT
// The system services on MS-DOS, through INT 21h. The program is a .COM:
// code, data and stack share one 64 KiB segment. GCC's 16-bit mode emits
// 32-bit operations with size prefixes, so it needs a 386 or later, which
// the start-up code makes sure of; it uses no floating point, so no
// coprocessor.

#include "platform.h"

#include <cstdint>

// DOS starts a .COM at offset 0x100 with every segment register on the one
// segment and SP at its top. Be sure of DS, ES and SS, clear the upper half
// of ESP, which 32-bit addressing uses, and the direction flag, which GCC
// takes to be clear. main ends the process itself and never returns here.
//
// First, in instructions that an 8086 runs as written, make sure of a 386:
// FLAGS bits 12-15 read back as 1 on an 8086 or 80186 whatever is written,
// bits 12-14 as 0 on a 286 in real mode; a 386 keeps what is written, also
// in virtual-8086 mode. An older CPU gets a line on standard error, so that
// a redirection of the report still shows it, and the status that means no
// report. The caller's FLAGS are put back either way.
asm(".section .start, \"ax\", @progbits\n"
    ".globl _start\n"
    "_start:\n"
    "    movw %cs, %ax\n"
    "    movw %ax, %ds\n"
    "    movw %ax, %es\n"
    "    movw %ax, %ss\n"
    "    pushfw\n"
    "    movw $0x7000, %ax\n"
    "    pushw %ax\n"
    "    popfw\n"
    "    pushfw\n"
    "    popw %ax\n"
    "    popfw\n"
    "    andb $0xF0, %ah\n"
    "    js before386\n" // bit 15 set: an 8086 or 80186
    "    jz before386\n" // bits 12-14 clear: a 286
    "    movzwl %sp, %esp\n"
    "    cld\n"
    "    calll main\n"
    "before386:\n"
    "    movb $0x40, %ah\n" // write to handle
    "    movw $2, %bx\n"
    "    movw $needs386End - needs386, %cx\n"
    "    movw $needs386, %dx\n"
    "    int $0x21\n"
    "    movw $0x4C09, %ax\n" // exit with code 9
    "    int $0x21\n"
    "needs386: .ascii \"Quendal needs a 386 or later\\r\\n\"\n"
    "needs386End:\n"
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
