# The DOS runtime's stream layer and argument words, with the program's
# byte source over them, on the build machine as 32-bit code (the widths
# the DOS profile asserts) over a scripted DOS: the runtime's files are
# compiled from copies that sit beside fake/dos.h, which their
# #include "dos.h" then finds in place of the real one. It needs no DOS
# program, so a build without one (the sanitizer build) has it too, under
# the sanitizers of VARURORU_SANITIZE.
set(dos_runtime_dir ${CMAKE_CURRENT_LIST_DIR})
set(under_test ${CMAKE_BINARY_DIR}/dos-runtime-under-test)
foreach(file streams.cpp arguments.cpp)
  configure_file(${dos_runtime_dir}/../${file} ${under_test}/${file} COPYONLY)
endforeach()
configure_file(${dos_runtime_dir}/fake/dos.h ${under_test}/dos.h COPYONLY)
add_executable(dos_runtime_test ${dos_runtime_dir}/runtime_test.cpp ${under_test}/streams.cpp
               ${under_test}/arguments.cpp ${PROJECT_SOURCE_DIR}/src/bytestream.cpp)
target_include_directories(dos_runtime_test PRIVATE ${under_test} ${PROJECT_SOURCE_DIR}/src
                           ${PROJECT_SOURCE_DIR}/platform/dos ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(dos_runtime_test PRIVATE -m32 ${VARURORU_WARNINGS})
target_link_options(dos_runtime_test PRIVATE -m32)
add_test(NAME dos_runtime_test COMMAND dos_runtime_test)
set_tests_properties(dos_runtime_test PROPERTIES LABELS unit)
