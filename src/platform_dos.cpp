// The system services on MS-DOS, through INT 21h. The program is a .COM:
// code, data and stack share one 64 KiB segment. GCC's 16-bit mode emits
// 32-bit operations with size prefixes, so it needs a 386 or later, and a
// math coprocessor for the weekday calculation's month term.

#include "platform.h"

#include <cstdint>

// DOS starts a .COM at offset 0x100 with every segment register on the one
// segment and SP at its top. Be sure of DS, ES and SS, clear the upper half
// of ESP, which 32-bit addressing uses, and start the coprocessor. main ends
// the process itself and never returns here.
asm(".section .start, \"ax\", @progbits\n"
    ".globl _start\n"
    "_start:\n"
    "    movw %cs, %ax\n"
    "    movw %ax, %ds\n"
    "    movw %ax, %es\n"
    "    movw %ax, %ss\n"
    "    movzwl %sp, %esp\n"
    "    fninit\n"
    "    calll main\n"
    ".previous\n");

namespace {

struct DosRegisters {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

void callDos(DosRegisters& r)
{
    asm volatile("int $0x21" : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx) : : "memory");
}

} // namespace

CalendarDate todayDate()
{
    DosRegisters r{.ax = 0x2A00}; // get system date
    callDos(r);
    return {r.cx, r.dx >> 8, r.dx & 0xFF};
}

void writeText(std::string_view text)
{
    // Through handle 1, so that redirection to a file, a pipe or NUL works.
    // DOS writes all of it or, on a full disk, what fits: nothing is left
    // that another call could place.
    DosRegisters r{.ax = 0x4000, // write to handle
                   .bx = 1,
                   .cx = static_cast<std::uint16_t>(text.size()),
                   .dx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(text.data()))};
    callDos(r);
}

void endProcess(int status)
{
    DosRegisters r{.ax = static_cast<std::uint16_t>(0x4C00 | (status & 0xFF))}; // exit with code
    callDos(r);
    __builtin_unreachable();
}
