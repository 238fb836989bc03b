# Packs the DOS distribution archive: run by the dos-zip target of
# platform/dos/CMakeLists.txt as
#   cmake -DCOM=... -DMANPAGE=... -DMANDOC=... -DZIP=... -DSTAGING=...
#         -DARCHIVE=... -DVERSION=... -DDATE=... -DHOMEPAGE=... -P package.cmake
#
# Every name in the archive is 8.3 and upper case, and both text files end
# their lines with CR LF, so that DOS tools read them as they are.

foreach(var COM MANPAGE STAGING ARCHIVE VERSION DATE HOMEPAGE)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "package.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT MANDOC)
  message(FATAL_ERROR "mandoc was not found: it formats the DOS manual (Debian package mandoc)")
endif()
if(NOT ZIP)
  message(FATAL_ERROR "zip was not found: it packs the DOS archive (Debian package zip)")
endif()
if(NOT EXISTS "${COM}")
  message(FATAL_ERROR "${COM} is missing")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/crlf-text.cmake")

# A fresh start: zip adds to an archive that exists instead of replacing it.
file(REMOVE_RECURSE "${STAGING}")
file(REMOVE "${ARCHIVE}")
file(MAKE_DIRECTORY "${STAGING}/APPINFO" "${STAGING}/BIN" "${STAGING}/DOC/VARURORU")

file(COPY_FILE "${COM}" "${STAGING}/BIN/VARURORU.COM")

# The manual: the manual page formatted as plain ASCII. Bold and underline
# come out as overstrikes (a character, a backspace, a character), which a
# DOS viewer would show as they are: only the last character of each stays.
execute_process(COMMAND "${MANDOC}" -Tascii -Owidth=78 "${MANPAGE}"
                OUTPUT_VARIABLE manual RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR manual STREQUAL "")
  message(FATAL_ERROR "mandoc could not format ${MANPAGE}")
endif()
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" manual "${manual}")
if(manual MATCHES "[^\t\n -~]")
  message(FATAL_ERROR "the DOS manual holds a byte that is not printable ASCII")
endif()
write_crlf_text("${STAGING}/DOC/VARURORU/VARURORU.TXT" "${manual}")

# The package description, in the Linux Software Map format that FreeDOS
# package managers read.
write_crlf_text("${STAGING}/APPINFO/VARURORU.LSM" "\
Begin4
Title:          varuroru
Version:        ${VERSION}
Entered-date:   ${DATE}
Description:    Converts text files between UTF-8 and DOS and Windows code pages
Summary:        Exact converter between UTF-8 and twelve single-byte code pages
Keywords:       codepage, code page, UTF-8, Unicode, convert, text
Author:         the varuroru authors
Maintained-by:  the varuroru authors
Primary-site:   ${HOMEPAGE}
Original-site:  ${HOMEPAGE}
Platforms:      DOS
Copying-policy: MIT
End
")

# -X leaves out Unix owners and extra times, -D directory entries.
execute_process(COMMAND "${ZIP}" -q -X -D -r -9 "${ARCHIVE}" APPINFO BIN DOC
                WORKING_DIRECTORY "${STAGING}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zip failed with status ${status}")
endif()
