# The 16-bit DOS target: the machine's own g++ making i386 code that runs
# in real mode (-m16), freestanding, linked by platform/dos/com.ld into a
# flat image that objcopy turns into a .COM. These flags are the whole of
# the build: nothing of the build machine's own reaches it.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

# The top level hands down the compiler it chose (VARURORU_DOS_CXX, which
# a user may set); on its own this build finds the machine's g++.
find_program(VARURORU_DOS_CXX NAMES g++ DOC "The g++ that compiles the DOS program with -m16")
set(CMAKE_CXX_COMPILER ${VARURORU_DOS_CXX})
set(CMAKE_ASM_COMPILER ${VARURORU_DOS_CXX})
# There is no C library to link a test program against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -m16: i386 code that runs in real mode. Freestanding, without exceptions,
# RTTI, unwind tables, stack protector or CET markers, none of which DOS or
# the program's runtime provides. -mgeneral-regs-only: a 386 may have no
# 387. -mregparm=3 and -flto for size: every 32-bit push costs a prefix
# byte in 16-bit code, and the program is small enough to be compiled as
# one. -fno-tree-loop-distribute-patterns keeps memory.cpp from calling
# itself. With -flto the code is generated at the link, which gets these
# flags as well.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -Os -mregparm=3 -flto -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics \
-fno-pic -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -fcf-protection=none \
-mgeneral-regs-only -mpreferred-stack-boundary=2 -fno-tree-loop-distribute-patterns \
-ffunction-sections -fdata-sections")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
get_filename_component(VARURORU_DOS_LINKER_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/../../platform/dos/com.ld" ABSOLUTE)
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-nostdlib -static -T ${VARURORU_DOS_LINKER_SCRIPT} -Wl,--gc-sections -Wl,--orphan-handling=error \
-Wl,--build-id=none -Wl,--no-warn-rwx-segments")
