# Turns the tree that CPack installs the project into for the Debian
# package into the one Debian policy asks for. CPack runs it
# (CPACK_PRE_BUILD_SCRIPTS) between installing the tree and packing it, so
# that cmake --install keeps the upstream layout and only the package
# differs:
#
#   MANDIR/man1/varuroru.1   becomes varuroru.1.gz, and varuroru-guess.1
#                            varuroru-guess.1.gz;
#   DOCDIR/CHANGELOG.md      becomes changelog.gz, Debian's name for the
#                            upstream change log;
#   DOCDIR/LICENSE           becomes copyright, in the machine-readable
#                            format (DEP-5), which holds the licence;
#   DOCDIR/changelog.Debian.gz, the package's own change log, is added,
#   with the lintian override that its single entry needs;
#   BINDIR/varuroru          loses its .comment section, the compilers'
#                            version strings, which stripping leaves, and
#                            so does BINDIR/varuroru-guess.
#
# gzip -9n compresses: the best compression, and no name or time stamp in
# the header, so that the same tree packs the same way.

# The source package goes through CPack too, and must stay as it is.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_VARURORU_DOCDIR}")

# A file made here gets the umask of whoever runs CPack; a package's files
# are readable by all.
function(readable file)
  file(CHMOD "${file}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# Compresses SOURCE into SOURCE.gz, or into TARGET, and removes SOURCE.
function(compress source)
  set(target "${source}.gz")
  if(ARGC GREATER 1)
    set(target "${ARGV1}")
  endif()
  execute_process(COMMAND "${CPACK_VARURORU_GZIP}" -9nc "${source}"
                  OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
  readable("${target}")
  file(REMOVE "${source}")
endfunction()

compress("${root}/${CPACK_VARURORU_MANDIR}/man1/varuroru.1")
compress("${root}/${CPACK_VARURORU_MANDIR}/man1/varuroru-guess.1")
compress("${doc}/CHANGELOG.md" "${doc}/changelog.gz")

# The copyright file, from LICENSE: its copyright line and its terms, under
# Expat, the short name that DEP-5 gives this MIT licence. A LICENSE of any
# other shape stops the package rather than mislabel it.
file(READ "${doc}/LICENSE" license)
if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(Permission is hereby granted, .*)$")
  message(FATAL_ERROR "LICENSE is not the MIT licence that the copyright file names Expat; "
                      "update cmake/debian-files.cmake with it")
endif()
set(holders "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" terms)
# The text of a field goes on lines that begin with a blank; an empty line
# is written as a lone full stop.
while(terms MATCHES "\n\n")
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
endwhile()
string(REPLACE "\n" "\n " terms " ${terms}")
file(WRITE "${doc}/copyright" "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Source: ${CPACK_DEBIAN_PACKAGE_HOMEPAGE}

Files: *
Copyright: ${holders}
License: Expat

License: Expat
${terms}
")
readable("${doc}/copyright")
file(REMOVE "${doc}/LICENSE")

# The package's change log: one entry, for this release, dated the day of
# the release rather than of the build.
execute_process(COMMAND "${CPACK_VARURORU_DATE}" -u -R -d "${CPACK_VARURORU_RELEASE_DATE}"
                OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR date STREQUAL "")
  message(FATAL_ERROR "date could not read the release date ${CPACK_VARURORU_RELEASE_DATE}")
endif()
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(WRITE "${doc}/changelog.Debian" "\
${CPACK_PACKAGE_NAME} (${version}) unstable; urgency=medium

  * Upstream release ${CPACK_PACKAGE_VERSION}, packaged by CPack.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}
")
compress("${doc}/changelog.Debian")
# lintian asks the first entry of a Debian revision 1 to close the bug that
# announced the package to Debian. This package is not uploaded to Debian:
# there is no such bug, and the override says so where lintian reads it,
# whatever the prefix.
set(overrides "${CPACK_TEMPORARY_DIRECTORY}/usr/share/lintian/overrides")
string(REGEX REPLACE "^/" "" prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${overrides}")
file(WRITE "${overrides}/${CPACK_PACKAGE_NAME}" "\
# Built by its upstream with CPack, not uploaded to Debian: there is no
# bug announcing it to Debian for its first change log entry to close.
${CPACK_PACKAGE_NAME}: initial-upload-closes-no-bugs [${prefix}/${CPACK_VARURORU_DOCDIR}/changelog.Debian.gz:1]
")
readable("${overrides}/${CPACK_PACKAGE_NAME}")

foreach(program varuroru varuroru-guess)
  execute_process(COMMAND "${CPACK_VARURORU_OBJCOPY}" --remove-section=.comment
                          "${root}/${CPACK_VARURORU_BINDIR}/${program}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy could not remove the .comment section of ${program}")
  endif()
endforeach()
