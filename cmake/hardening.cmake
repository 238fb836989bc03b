# The hardening of Debian's packages (dpkg-buildflags' fortify,
# stackprotectorstrong, pie, relro and bindnow), as the INTERFACE library
# varuroru_hardening for the targets of the Linux program to link. It reaches nothing else: not the
# tests' own code, the benchmark or the DOS program, which is built from
# flags of its own.
#
#   -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2   glibc checks the bounds of the
#                                           string and memory calls it can
#   -fstack-protector-strong                a canary in every frame that
#                                           holds an array or a variable
#                                           whose address is taken
#   -fPIE, -pie                             the program loads at a random
#                                           address
#   -z relro, -z now                        the dynamic linker binds every
#                                           symbol at start-up and then makes
#                                           the tables it filled read-only

option(VARURORU_HARDEN "Build the Linux program hardened, as Debian builds its packages" ON)

add_library(varuroru_hardening INTERFACE)
if(NOT VARURORU_HARDEN)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} can't link a position-independent executable; "
                      "configure with -DVARURORU_HARDEN=OFF to build without hardening.\n${pie_output}")
endif()

# glibc fortifies calls only where the compiler optimises, and its headers
# warn when asked to without optimisation: a Debug build goes without. The
# -U first undoes a definition that CMAKE_CXX_FLAGS may carry (Debian's
# CPPFLAGS hold one), which would otherwise be redefined with a warning.
set(VARURORU_FORTIFIED "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
target_compile_options(varuroru_hardening INTERFACE
    "$<${VARURORU_FORTIFIED}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong
    ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
# The PIE options by hand rather than POSITION_INDEPENDENT_CODE, which would
# compile the program's object library with -fPIC and make its functions
# interposable.
target_link_options(varuroru_hardening INTERFACE
    ${CMAKE_CXX_LINK_OPTIONS_PIE}
    LINKER:-z,relro LINKER:-z,now)
