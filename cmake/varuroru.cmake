# What every build of varuroru shares, the build machine's and each
# foreign one (platform/dos, platform/windows, web): the release, the
# sources every program is made of, and the settings those sources read.
# Included before project() by each, so that none keeps a copy.

set(VARURORU_VERSION 0.9.5)
# The release as the program names itself in its help text, and its date.
set(VARURORU_RELEASE "${VARURORU_VERSION}r2")
set(VARURORU_RELEASE_DATE "2026-12-22")
# The one address of the project: the end of the help text, the Windows
# README, the Debian package and the DOS archive's description.
set(VARURORU_HOMEPAGE "https://example.org/varuroru" CACHE STRING "Home page address that ends the help text")
option(VARURORU_TRACE "Trace the reverse conversion's escape handling on standard output (Linux build)" ON)

# Plain C++17, in every build.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

get_filename_component(VARURORU_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The sources every program is built from: the command line, and the
# engine, tables and buffers it runs on. Each platform adds its streams and
# the small entry that calls run().
set(VARURORU_SOURCES
    ${VARURORU_ROOT}/src/varuroru.cpp
    ${VARURORU_ROOT}/src/command_line.cpp
    ${VARURORU_ROOT}/src/engine.cpp
    ${VARURORU_ROOT}/src/codepages.cpp
    ${VARURORU_ROOT}/src/bytestream.cpp)
# The guesser's: the guess, its model and varuroru-guess's command line,
# for every front end that has room for them.
set(VARURORU_GUESS_SOURCES
    ${VARURORU_ROOT}/src/guess_cli.cpp
    ${VARURORU_ROOT}/src/guess.cpp
    ${VARURORU_ROOT}/src/guess_model.cpp)
# The block converters' part that no instruction set decides
# (platform/simd), which every build with block converters shares: the
# engine's calls of the converters chosen. Its headers, the algorithms
# over each instruction set's vector steps, go with it.
set(VARURORU_SIMD_DIR ${VARURORU_ROOT}/platform/simd)
set(VARURORU_SIMD_SOURCES ${VARURORU_SIMD_DIR}/block_calls.cpp)
# The x86 block converters, for the x86-64 programs: the SSE2 variants
# apart from the AVX2 ones, and the choice between them.
set(VARURORU_X86_SOURCES
    ${VARURORU_SIMD_SOURCES}
    ${VARURORU_ROOT}/platform/x86/blocks.cpp
    ${VARURORU_ROOT}/platform/x86/blocks_sse2.cpp
    ${VARURORU_ROOT}/platform/x86/blocks_avx2.cpp)
set(VARURORU_DEFINITIONS VARURORU_VERSION="${VARURORU_RELEASE}" VARURORU_HOMEPAGE="${VARURORU_HOMEPAGE}")
set(VARURORU_WARNINGS -Wall -Wextra -Wpedantic)

# The command that runs a platform's package.cmake, which makes its
# archive, with the release's VERSION, DATE and HOMEPAGE and the -D
# settings given.
#   varuroru_package_command(<variable> <package.cmake> -D<name>=<value>...)
function(varuroru_package_command variable script)
  set(${variable} ${CMAKE_COMMAND} -DVERSION=${VARURORU_RELEASE} -DDATE=${VARURORU_RELEASE_DATE}
      -DHOMEPAGE=${VARURORU_HOMEPAGE} ${ARGN} -P ${script} PARENT_SCOPE)
endfunction()

# varuroru_settings: an INTERFACE library that each target built from the
# sources links, with the include directories of src/ and of the
# platform's folders (its profile.h first), the release and the warnings.
#   varuroru_add_settings(<platform folder> ...)
function(varuroru_add_settings)
  add_library(varuroru_settings INTERFACE)
  target_include_directories(varuroru_settings INTERFACE ${VARURORU_ROOT}/src ${ARGN})
  target_compile_definitions(varuroru_settings INTERFACE ${VARURORU_DEFINITIONS})
  target_compile_options(varuroru_settings INTERFACE ${VARURORU_WARNINGS})
endfunction()
