# Packs the Windows package: run by the windows-zip target as
#   cmake -DEXE=... -DGUESS_EXE=... -DREADME=... -DLICENSE=... -DSTAGING=...
#         -DARCHIVE=... -DVERSION=... -DDATE=... -DHOMEPAGE=... -P package.cmake
#
# The archive holds varuroru.exe, varuroru-guess.exe, README.txt and
# LICENSE.txt at its top, the two texts with CR LF line ends, as Windows
# editors expect. Every file bears the release date as its time.

foreach(var EXE GUESS_EXE README LICENSE STAGING ARCHIVE VERSION DATE HOMEPAGE)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "package.cmake: ${var} is not set")
  endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/crlf-text.cmake")

file(REMOVE_RECURSE "${STAGING}")
file(REMOVE "${ARCHIVE}")
file(MAKE_DIRECTORY "${STAGING}")
file(COPY_FILE "${EXE}" "${STAGING}/varuroru.exe")
file(COPY_FILE "${GUESS_EXE}" "${STAGING}/varuroru-guess.exe")

configure_file("${README}" "${STAGING}/README.in.txt" @ONLY)
file(READ "${STAGING}/README.in.txt" readme)
file(REMOVE "${STAGING}/README.in.txt")
if(readme MATCHES "[^\t\n -~]")
  message(FATAL_ERROR "README.txt holds a byte that is not printable ASCII")
endif()
write_crlf_text("${STAGING}/README.txt" "${readme}")
file(READ "${LICENSE}" license)
write_crlf_text("${STAGING}/LICENSE.txt" "${license}")

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ARCHIVE}" --format=zip "--mtime=${DATE} 00:00:00 UTC"
                        varuroru.exe varuroru-guess.exe README.txt LICENSE.txt
                WORKING_DIRECTORY "${STAGING}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "packing ${ARCHIVE} failed with status ${status}")
endif()
