# The programs built for other systems than the build machine: each an
# ordinary CMake project of its own (platform/dos, platform/windows, web),
# configured with its toolchain file and built in a directory of its own
# below this build's by ExternalProject, with this build's generator and
# the tools this build found or was given for it (VARURORU_DOS_CXX,
# VARURORU_WINDOWS_CXX and _RC, the toolchain file beside VARURORU_EMXX).
# Nothing else of this build reaches it: not its compiler, its
# CMAKE_CXX_FLAGS, a sanitizer, the hardening or the CXXFLAGS and LDFLAGS
# of the environment. Each is built at every build of this one, and its
# own build then compiles what changed, a shared source in src/ too. Its
# tests are this build's (the tests folder beside it), since they run it
# on the build machine, with the build machine's tools.
#
# Which of them are built: cmake/build_policy.cmake.

include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/build_policy.cmake)

# varuroru_foreign_build(<name> <source dir> <toolchain file>
#                        [TARGETS <target>...] [ARGS <-Dvar=value>...])
# The foreign build <name>, built in <build>/<source dir relative to the
# tree>. Each of TARGETS is a target of it that this build offers under
# the same name (cmake --build build --target dos-zip).
function(varuroru_foreign_build name source_dir toolchain)
  cmake_parse_arguments(PARSE_ARGV 3 foreign "" "" "TARGETS;ARGS")
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source_dir})
  set(binary_dir ${CMAKE_BINARY_DIR}/${relative})
  set(environment ${CMAKE_COMMAND} -E env --unset=CXXFLAGS --unset=CFLAGS --unset=CPPFLAGS --unset=LDFLAGS
                  --unset=ASMFLAGS --unset=CMAKE_BUILD_TYPE)
  # Under make the foreign build's make is this one's $(MAKE), which
  # shares its jobs; under any other generator (Ninja) cmake --build runs
  # the tool that generator wrote for.
  set(build)
  if(NOT CMAKE_GENERATOR MATCHES "Makefiles")
    set(build BUILD_COMMAND ${CMAKE_COMMAND} --build ${binary_dir})
  endif()
  ExternalProject_Add(${name}
    SOURCE_DIR ${source_dir}
    BINARY_DIR ${binary_dir}
    PREFIX ${CMAKE_BINARY_DIR}/foreign/${name}
    CONFIGURE_COMMAND ${environment} ${CMAKE_COMMAND} --fresh -G ${CMAKE_GENERATOR} -S ${source_dir} -B ${binary_dir}
                      -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
                      -DVARURORU_HOMEPAGE=${VARURORU_HOMEPAGE} -DVARURORU_OUTPUT_DIR=${CMAKE_BINARY_DIR}
                      ${foreign_ARGS}
    ${build}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD OFF)
  # A toolchain file is read only by a fresh configuration, which its
  # change therefore brings about, as a change of the settings above does.
  ExternalProject_Add_StepDependencies(${name} configure ${toolchain})
  foreach(target IN LISTS foreign_TARGETS)
    add_custom_target(${target} COMMAND ${CMAKE_COMMAND} --build ${binary_dir} --target ${target} VERBATIM)
    add_dependencies(${target} ${name})
  endforeach()
endfunction()

# The DOS program: the machine's g++ with 16-bit code (g++-multilib).
find_program(VARURORU_DOS_CXX NAMES g++ DOC "The g++ that compiles the DOS program with -m16")
set(missing)
if(VARURORU_DOS_CXX)
  set(probe ${CMAKE_BINARY_DIR}/foreign/multilib-probe.cpp)
  file(WRITE ${probe} "#include <cstddef>\n#include <cstdint>\n#include <cstring>\nstd::uint16_t probe;\n")
  execute_process(COMMAND ${VARURORU_DOS_CXX} -std=c++17 -m16 -ffreestanding -fsyntax-only ${probe}
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(NOT probe_result EQUAL 0)
    set(missing "16-bit code from ${VARURORU_DOS_CXX} (Debian package g++-multilib)")
  endif()
else()
  set(missing "g++")
endif()
find_program(VARURORU_DOSBOX dosbox DOC "DOSBox, which runs the DOS program's tests")
set(launcher)
if(NOT VARURORU_DOSBOX)
  set(launcher "DOSBox (Debian package dosbox), which its tests run it on")
endif()
varuroru_foreign_choice(DOS "the DOS program VARURORU.COM" "${missing}" "${launcher}")

# The Windows program: Debian's mingw-w64 g++; its tests run under Wine.
find_program(VARURORU_WINDOWS_CXX NAMES x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++
             DOC "The mingw-w64 g++ that compiles the Windows programs")
find_program(VARURORU_WINE wine DOC "Wine, which runs the Windows program's tests")
find_program(VARURORU_WINESERVER wineserver DOC "The wineserver that the Windows program's tests keep running")
find_program(VARURORU_WINDOWS_RC NAMES x86_64-w64-mingw32-windres
             DOC "The mingw-w64 windres that makes the Windows programs' resources objects")
set(missing)
if(NOT VARURORU_WINDOWS_CXX)
  list(APPEND missing "the mingw-w64 compiler x86_64-w64-mingw32-g++ (Debian package g++-mingw-w64-x86-64-win32)")
endif()
if(NOT VARURORU_WINDOWS_RC)
  list(APPEND missing "the mingw-w64 windres x86_64-w64-mingw32-windres (Debian package binutils-mingw-w64-x86-64)")
endif()
set(launcher)
if(NOT VARURORU_WINE OR NOT VARURORU_WINESERVER)
  set(launcher "Wine (Debian packages wine and wine64), which its tests run it on")
endif()
varuroru_foreign_choice(WINDOWS "the Windows program varuroru.exe" "${missing}" "${launcher}")

# The page: emscripten's em++ and its toolchain file, and node, which
# builds the page, and npm, which packs the npm package; their tests run
# them in Chromium.
find_program(VARURORU_EMXX NAMES em++ DOC "emscripten's em++, which compiles the page's module")
# The toolchain file lies in cmake/Modules/Platform beside em++ itself,
# as emsdk and Debian (whose /usr/bin/em++ links to its own) lay it out.
set(emscripten_dir)
if(VARURORU_EMXX)
  file(REAL_PATH ${VARURORU_EMXX} emxx)
  get_filename_component(emscripten_dir ${emxx} DIRECTORY)
endif()
find_file(VARURORU_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
          PATHS ${emscripten_dir}/cmake/Modules/Platform /usr/share/emscripten/cmake/Modules/Platform
          NO_DEFAULT_PATH DOC "emscripten's own toolchain file, the one beside the em++ found")
find_program(VARURORU_NODE NAMES node nodejs DOC "The node that builds the page and runs its tests")
find_program(VARURORU_CHROMIUM NAMES chromium chromium-browser google-chrome-stable google-chrome
             DOC "The Chromium that the page's browser test drives")
set(missing)
if(NOT VARURORU_EMXX OR NOT VARURORU_EMSCRIPTEN_TOOLCHAIN)
  list(APPEND missing "em++ and its toolchain file (Debian package emscripten)")
endif()
if(NOT VARURORU_NODE)
  list(APPEND missing "node (Debian package nodejs)")
endif()
find_program(VARURORU_NPM NAMES npm DOC "The npm that packs the npm package, built with the page")
if(NOT VARURORU_NPM)
  list(APPEND missing "npm (Debian package npm)")
endif()
set(launcher)
if(NOT VARURORU_CHROMIUM)
  set(launcher "chromium (Debian package chromium), which the browser test drives")
endif()
varuroru_foreign_choice(WEB "the page varuroru.html" "${missing}" "${launcher}")

varuroru_say_left_out()

if(VARURORU_FOREIGN_DOS)
  varuroru_foreign_build(dos ${PROJECT_SOURCE_DIR}/platform/dos ${PROJECT_SOURCE_DIR}/cmake/toolchains/dos.cmake
                         TARGETS dos-zip ARGS -DVARURORU_DOS_CXX=${VARURORU_DOS_CXX})
endif()
if(VARURORU_FOREIGN_WINDOWS)
  varuroru_foreign_build(windows ${PROJECT_SOURCE_DIR}/platform/windows
                         ${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw-w64.cmake
                         TARGETS windows-zip ARGS -DVARURORU_BUILD_TESTS=${VARURORU_BUILD_TESTS}
                         -DVARURORU_WINDOWS_CXX=${VARURORU_WINDOWS_CXX} -DVARURORU_WINDOWS_RC=${VARURORU_WINDOWS_RC})
endif()
if(VARURORU_FOREIGN_WEB)
  varuroru_foreign_build(web ${PROJECT_SOURCE_DIR}/web ${VARURORU_EMSCRIPTEN_TOOLCHAIN} TARGETS web-bench
                         ARGS -DVARURORU_BUILD_TESTS=${VARURORU_BUILD_TESTS})
endif()
