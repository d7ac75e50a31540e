/* SPDX-License-Identifier: MIT */
/* SCRAMBLE.COM: a resident INT 21h hook that chains to DOS, then flips the
   upper halves of EAX, EBX, ECX, EDX, ESI, EDI and EBP, as a 386-aware
   kernel, disk cache or network redirector may leave them changed. The low
   halves, which DOS answers in, and the flags that DOS returned are kept. */
    .code16
    .text
    .globl _start
_start:
    jmp install

dos:    .word 0, 0              /* the handler before this one: offset, segment */

    .macro flipUpperHalf reg32, reg16
    roll $16, %\reg32
    notw %\reg16
    roll $16, %\reg32
    .endm

hook:
    pushfw                      /* as INT would: the flags, then a far call */
    lcallw *%cs:dos
    pushfw                      /* DOS's answer in the carry flag */
    flipUpperHalf eax, ax
    flipUpperHalf ebx, bx
    flipUpperHalf ecx, cx
    flipUpperHalf edx, dx
    flipUpperHalf esi, si
    flipUpperHalf edi, di
    flipUpperHalf ebp, bp
    popfw
    sti
    lretw $2                    /* drop the caller's flags, keep DOS's */
residentEnd:

#include "install_hook.inc"
