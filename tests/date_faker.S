/* SPDX-License-Identifier: MIT */
/* FAKEDATE.COM: a resident INT 21h hook that answers "get system date"
   (function 2Ah) itself, with the date held at offsets 3 to 6 of this file,
   which a test writes in: the year as a word, then the month and the day as
   bytes. Any date at all, as a clock or a kernel gone wrong may give it.
   Every other call goes on to DOS. */
    .code16
    .text
    .globl _start
_start:
    .byte 0xE9                  /* a near jump, so that the date stands at 3 */
    .word install - (. + 2)
year:   .word 2024
month:  .byte 12
day:    .byte 21

dos:    .word 0, 0              /* the handler before this one: offset, segment */

hook:
    cmpb $0x2A, %ah
    je answer
    ljmpw *%cs:dos
answer:
    movw %cs:year, %cx
    movb %cs:month, %dh
    movb %cs:day, %dl
    movb $0, %al                /* the weekday, which quendal does not read */
    iretw
residentEnd:

#include "install_hook.inc"
