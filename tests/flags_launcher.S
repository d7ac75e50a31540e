/* SPDX-License-Identifier: MIT */
/* FLAGS.COM: runs QUENDAL.COM from the current folder with IF set, IOPL 2
   and NT set in FLAGS, as far as the CPU keeps them, and its standard error
   in ERR.TXT, and ends with its exit status. While it runs, a hook keeps the
   FLAGS of each INT 21h call that it makes; FLAGS.BIN then holds, a word
   each, the FLAGS that it was started with, then those of its calls. Its
   standard output goes where this program's goes. */
    .code16
    .arch i8086                 /* it runs on every CPU that quendal.com is tried on */
    .text
    .globl _start
_start:
    movw $stackTop, %sp         /* a stack within what is kept below */
    movw $((end - _start + 0x100 + 15) / 16), %bx
    movb $0x4A, %ah             /* keep only this image and the PSP */
    int $0x21

    movb $0x3C, %ah             /* create ERR.TXT */
    xorw %cx, %cx
    movw $errName, %dx
    int $0x21
    jc failed
    movw %ax, %bx
    movb $0x46, %ah             /* make handle 2 the same file */
    movw $2, %cx
    int $0x21
    jc failed
    movb $0x3E, %ah             /* and close the first handle */
    int $0x21

    movw $0x3521, %ax           /* get the INT 21h vector in ES:BX */
    int $0x21
    movw %bx, dos
    movw %es, dos + 2
    pushw %cs
    popw %es
    movw $0x2521, %ax           /* set it to DS:DX */
    movw $hook, %dx
    int $0x21

    movw %cs, tailSegment       /* the parameter block's far pointers */
    movw %cs, fcb1Segment
    movw %cs, fcb2Segment
    pushfw                      /* IF, IOPL 2 and NT, the rest kept */
    popw %ax
    andw $0x8FFF, %ax
    orw $0x6200, %ax
    pushw %ax
    popfw
    pushfw                      /* what the CPU kept of them */
    popw started
    movb $1, watching
    movw $program, %dx
    movw $parameters, %bx
    movw $0x4B00, %ax           /* load and run */
    int $0x21
    movb $0, %cs:watching
    pushw %cs                   /* as this program had them */
    popw %ds
    movw %cs, %ax
    movw %ax, %ss
    movw $stackTop, %sp
    jc failed

    movb $0x4D, %ah             /* the child's exit status in AL */
    int $0x21
    movb %al, status
    pushw %ds
    ldsw dos, %dx               /* DOS's handler back in the vector */
    movw $0x2521, %ax
    int $0x21
    popw %ds

    movb $0x3C, %ah             /* create FLAGS.BIN */
    xorw %cx, %cx
    movw $flagsName, %dx
    int $0x21
    jc failed
    movw %ax, %bx
    movw calls, %cx             /* write the words */
    incw %cx
    shlw $1, %cx
    movw $started, %dx
    movb $0x40, %ah
    int $0x21
    movb $0x3E, %ah             /* close it */
    int $0x21
    movb status, %al
    movb $0x4C, %ah             /* exit with the child's status */
    int $0x21
failed:
    movw $0x4CFF, %ax
    int $0x21

    .equ callsKept, 32
hook:
    cmpb $0, %cs:watching
    je toDos
    cmpb $0x4B, %ah             /* not this program's own call to run it */
    je toDos
    pushw %bp
    movw %sp, %bp
    pushw %ax
    pushw %bx
    movw %cs:calls, %bx
    cmpw $callsKept, %bx
    jae kept
    shlw $1, %bx
    movw 6(%bp), %ax            /* above BP: the caller's IP, CS, FLAGS */
    movw %ax, %cs:seen(%bx)
    incw %cs:calls
kept:
    popw %bx
    popw %ax
    popw %bp
toDos:
    ljmpw *%cs:dos

dos:    .word 0, 0              /* the handler before this one: offset, segment */
watching: .byte 0
status: .byte 0
calls:  .word 0
started: .word 0
seen:   .fill callsKept, 2, 0

program:
    .asciz "QUENDAL.COM"
errName:
    .asciz "ERR.TXT"
flagsName:
    .asciz "FLAGS.BIN"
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
