/* SPDX-License-Identifier: MIT */
/* quendal.com: a flat image that DOS loads at offset 0x100 of its segment,
   start-up code first. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : { *(.start) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .bss : { *(.bss .bss.* COMMON) }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

/* DOS does not clear the memory past the image, and nothing here clears it. */
ASSERT(SIZEOF(.bss) == 0, "quendal.com cannot have zero-initialised data")
