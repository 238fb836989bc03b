# Start-up of VARURORU.COM.
#
# DOS loads a .COM into one segment and jumps to offset 0x100 with CS, DS,
# ES and SS all holding the segment of the PSP:
#
#   0x0000  PSP: int 20h at 0; at 2, the segment just past the memory
#           block DOS gave the program
#   0x0080  command tail length, one byte (the CR not counted)
#   0x0081  command tail text: what followed the program name, redirections
#           removed, ending in a CR (0x0D)
#   0x0100  the image of the file: .text (this code first), .rodata, .data
#           <- IP
#   ......  .bss: not in the file; whatever the memory held, zeroed here
#   ......  our stack, STACK_SIZE bytes, ESP starting at __stack_top
#   ......  the rest of the block; DOS put SP near 0xFFFE, which is left
#
# The first instructions run on any x86, to refuse a CPU older than the
# 386 in words rather than crash on the 386 code that follows. That is why
# this file is .code16 and spells out the 32-bit forms (calll, movl) that
# the -m16 code expects, where .code16gcc would quietly widen every push
# and pop, those of the CPU test too. The -m16 code takes its first three
# arguments in EAX, EDX and ECX (-mregparm=3).

        .code16                         # 16-bit code, nothing widened
        .section .text.start, "ax", @progbits # com.ld puts it at 0x100
        .globl  _start                  # the entry the linker is told of
_start:
        cld                             # string instructions count upwards

        # The 386 test: FLAGS bits 12..15 are stuck at 1 on an 8086 or
        # 80186 and at 0 on a 286 in real mode; a 386 lets IOPL and NT
        # (bits 12..14) be set.
        pushf                           # the FLAGS as DOS left them
        pop     %bx                     # ... kept in BX
        mov     %bx, %ax                # a copy to change
        and     $0x0FFF, %ax            # try to clear bits 12..15
        push    %ax                     # through the stack
        popf                            # ... into FLAGS
        pushf                           # and back out again
        pop     %ax                     # what FLAGS took
        and     $0xF000, %ax            # only bits 12..15
        cmp     $0xF000, %ax            # all still set:
        je      not386                  # ... an 8086 or 80186
        mov     %bx, %ax                # the original FLAGS again
        or      $0x7000, %ax            # try to set IOPL and NT
        push    %ax                     # through the stack
        popf                            # ... into FLAGS
        pushf                           # and back out again
        pop     %ax                     # what FLAGS took
        push    %bx                     # the original FLAGS
        popf                            # ... restored
        test    $0x7000, %ax            # none of them set:
        jz      not386                  # ... a 286

        # The memory test: the block must reach past our stack.
        mov     %cs, %ax                # the segment of the PSP
        mov     0x0002, %dx             # the segment past the block (PSP:2)
        sub     %ax, %dx                # the block's size in paragraphs
        cmp     $__paragraphs_needed, %dx # enough for image, BSS and stack?
        jb      tooLittleMemory         # no: refuse to start

        # From here on the CPU is a 386.
        movl    $__stack_top, %esp      # our stack, upper half of ESP zero
        mov     $__bss_start, %di       # ES:DI at the start of the BSS
        mov     $__bss_size, %cx        # its length in bytes
        xor     %al, %al                # the fill byte
        rep stosb                       # zero the BSS
        calll   splitCommandTail        # the words; EAX = argc, main's first
        movl    $argumentVector, %edx   # argv, main's second argument
        calll   main                    # EAX = the exit code
        jmp     exitProgram             # AL = the exit code; never returns

# The refusals, in code any x86 runs: a line on standard error (handle 2)
# through function 40h, then the exit code 5.
not386:
        mov     $needs386, %dx          # DS:DX at the message
        mov     $needs386Length, %cx    # its length
        jmp     refuse                  # write it and end
tooLittleMemory:
        mov     $needsMemory, %dx       # DS:DX at the message
        mov     $needsMemoryLength, %cx # its length
refuse:
        mov     $0x40, %ah              # function 40h: write to a handle
        mov     $2, %bx                 # standard error
        int     $0x21                   # write it; a failure can't be told
        mov     $5, %al                 # the exit code of a refusal

# Int 21h function 4Ch: ends the program with the exit code in AL.
exitProgram:
        mov     $0x4C, %ah              # function 4Ch: terminate
        int     $0x21                   # DOS does not return

        .section .rodata.start, "a", @progbits # the refusals' texts
needs386:
        .ascii  "ERROR: varuroru needs a 386 or later.\r\n" # CR LF: no text mode here
        .set    needs386Length, . - needs386 # its length in bytes
needsMemory:
        .ascii  "ERROR: not enough memory.\r\n" # CR LF: no text mode here
        .set    needsMemoryLength, . - needsMemory # its length in bytes

        # No executable stack is asked of the linker.
        .section .note.GNU-stack, "", @progbits # an empty note says so
