/* The layout of VARURORU.COM: one segment, the image loaded at offset
 * 0x100 behind the PSP, then the BSS and the stack, which the file does
 * not hold. start.S draws the picture. */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 4096;

/* The PSP's command tail, read by arguments.cpp. */
commandTail = 0x80;

SECTIONS
{
    . = 0x100;

    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .data : {
        *(.data .data.*)
        /* Nothing runs constructors here: any that the code needed would
         * land in these and be caught below. */
        __constructors_start = .;
        *(.init_array .init_array.* .ctors .ctors.* .fini_array .fini_array.* .dtors .dtors.*)
        __constructors_end = .;
    }

    /* Zeroed by start.S; objcopy leaves it out of the file. */
    .bss (NOLOAD) : ALIGN(4) {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    __bss_size = __bss_end - __bss_start;

    __stack_top = ALIGN(__bss_end, 16) + STACK_SIZE;
    __paragraphs_needed = __stack_top / 16;

    /* Sections the linker makes for dynamic linking and PIC code; none
     * of it may be needed in a flat image. */
    .linker_made : {
        __linker_made_start = .;
        *(.got .got.plt .igot.plt .iplt .plt .rel.*)
        __linker_made_end = .;
    }

    /DISCARD/ : {
        *(.eh_frame .eh_frame.* .comment .note .note.*)
    }
}

ASSERT(__constructors_end == __constructors_start, "static constructors would never be run")
ASSERT(__linker_made_end == __linker_made_start, "the code needs a GOT or relocations: was it built without -fno-pic?")
ASSERT(__stack_top <= 0x10000, "the program does not fit in its 64 KB segment")
