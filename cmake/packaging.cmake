# Installation and the Debian package. The DOS archive and the Windows
# package are made by their programs' builds (platform/dos, platform/windows).
#
#   cmake --install build [--prefix DIR]   (DESTDIR honoured)
#   cpack --config build/CPackConfig.cmake -G DEB

include(GNUInstallDirs)

set(VARURORU_MAINTAINER "the varuroru authors <varuroru@example.org>"
    CACHE STRING "Maintainer named by the Debian package")

# Installed layout.
install(TARGETS varuroru varuroru-guess RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/varuroru.1 ${PROJECT_SOURCE_DIR}/docs/varuroru-guess.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# bash-completion loads the completion of a command on first use from
# DATADIR/bash-completion/completions/COMMAND, for every DATADIR in
# XDG_DATA_DIRS.
install(FILES ${PROJECT_SOURCE_DIR}/completions/varuroru.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME varuroru)
install(FILES ${PROJECT_SOURCE_DIR}/completions/varuroru-guess.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME varuroru-guess)

# The Debian package: what cmake --install puts under /usr, made into what
# Debian policy asks for by debian-files.cmake, which gets the tools it runs
# and the directories it works in through the CPack configuration.
find_program(VARURORU_GZIP gzip DOC "gzip, which compresses the Debian package's manual page and change logs")
find_program(VARURORU_DATE date DOC "GNU date, which writes the date of the Debian change log")
set(CPACK_VARURORU_GZIP "${VARURORU_GZIP}")
set(CPACK_VARURORU_DATE "${VARURORU_DATE}")
set(CPACK_VARURORU_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_VARURORU_RELEASE_DATE "${VARURORU_RELEASE_DATE}")
set(CPACK_VARURORU_BINDIR "${CMAKE_INSTALL_BINDIR}")
set(CPACK_VARURORU_MANDIR "${CMAKE_INSTALL_MANDIR}")
set(CPACK_VARURORU_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/debian-files.cmake")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varuroru)
set(CPACK_PACKAGE_VERSION "${VARURORU_RELEASE}")
set(CPACK_PACKAGE_VENDOR "the varuroru authors")
set(CPACK_PACKAGE_CONTACT "${VARURORU_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert text files between UTF-8 and DOS and Windows code pages")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "varuroru converts a text file between UTF-8 and one of twelve single-byte\n"
    "code pages of DOS and Windows (437, 775, 808, 850, 852, 857, 858, 866,\n"
    "1250, 1252, Kamenicky and Mazovia), in either direction. A character that\n"
    "the code page lacks is written as an escape \\uXXXX, which the reverse\n"
    "conversion turns back into the character. It also lists the code pages\n"
    "and writes the map of any one of them into a small binary file.\n"
    "varuroru-guess names the code page a text file is in, or tells UTF-8\n"
    "and plain ASCII, for varuroru to read it with.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARURORU_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VARURORU_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/out/")
# Written into the CPack configuration as they are, escaped there; without
# it the description's backslash reads back as a bad escape sequence.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
