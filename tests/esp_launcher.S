/* SPDX-License-Identifier: MIT */
/* LAUNCH.COM: runs QUENDAL.COM from the current folder with the upper half
   of ESP set, as DOS, which promises only SP, may leave it, and ends with
   its exit status. Its output goes where this program's goes. */
    .code16
    .text
    .globl _start
_start:
    movw $stackTop, %sp         /* a stack within what is kept below */
    movw $((end - _start + 0x100 + 15) / 16), %bx
    movb $0x4A, %ah             /* keep only this image and the PSP */
    int $0x21

    movw %cs, tailSegment       /* the parameter block's far pointers */
    movw %cs, fcb1Segment
    movw %cs, fcb2Segment
    orl $0x5A5A0000, %esp       /* the upper half set, SP unchanged */
    movw $program, %dx
    movw $parameters, %bx       /* ES is this segment, as in every .COM */
    movw $0x4B00, %ax           /* load and run */
    int $0x21
    movb $0x4D, %ah             /* the child's exit status in AL */
    int $0x21
    movb $0x4C, %ah             /* exit with it */
    int $0x21

program:
    .asciz "QUENDAL.COM"
parameters:
    .word 0                     /* the environment: this program's */
    .word tail
tailSegment:
    .word 0
    .word 0x5C                  /* this program's own two FCBs */
fcb1Segment:
    .word 0
    .word 0x6C
fcb2Segment:
    .word 0
tail:
    .byte 0, 0x0D               /* no arguments */

    .balign 2
    .fill 256, 1, 0
stackTop:
end:
