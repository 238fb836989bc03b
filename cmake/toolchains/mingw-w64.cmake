# The 64-bit Windows target: Debian's mingw-w64 g++, in its win32 thread
# model (the program starts no thread, and this variant needs no
# winpthread), making static console programs that import KERNEL32 and the
# C runtime (msvcrt) alone. Nothing of the build machine's own flags
# reaches it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The top level hands down the compiler and windres it chose
# (VARURORU_WINDOWS_CXX, VARURORU_WINDOWS_RC, which a user may set); on its
# own this build finds Debian's. CMake knows a windres by its name: a
# wrapper's must hold "windres".
find_program(VARURORU_WINDOWS_CXX NAMES x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++
             DOC "The mingw-w64 g++ that compiles the Windows programs")
set(CMAKE_CXX_COMPILER ${VARURORU_WINDOWS_CXX})
# windres, for the programs' resources (their application manifest).
find_program(VARURORU_WINDOWS_RC NAMES x86_64-w64-mingw32-windres
             DOC "The mingw-w64 windres that makes the Windows programs' resources objects")
set(CMAKE_RC_COMPILER ${VARURORU_WINDOWS_RC})
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The compiler's driver names the system libraries it links; none besides.
set(CMAKE_CXX_STANDARD_LIBRARIES "")

# -muse-unaligned-vector-move: g++ for 64-bit Windows can't align the stack
# to the 32 bytes of an AVX2 register, so a spilled one must not be moved
# by an instruction that faults on 16. _WIN32_WINNT: Windows 7, the oldest
# system the calls used are there on.
set(CMAKE_CXX_FLAGS_INIT "-O2 -Wa,-muse-unaligned-vector-move -D_WIN32_WINNT=0x0601 -DWIN32_LEAN_AND_MEAN")
# Static: no DLL of the compiler's (libgcc, libstdc++, winpthread) to ship.
# Stripped, without the link's time stamp, so that the same sources give
# the same file; loaded at a random address with its data not executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -s -Wl,--gc-sections -Wl,--no-insert-timestamp \
-Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va")
