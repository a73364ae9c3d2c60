# `cpack` (from a configured build directory) packs what `cmake --install` installs: on Linux
# a Debian package of both programs, their manual pages, the copyright file and the changelog,
# under /usr; for Windows a zip, depositors-<version>-win64.zip, of one folder that holds both
# programs, README.txt and LICENSE.txt.
set(DEPOSITORS_PACKAGE_MAINTAINER "depositors developers <depositors@depositors.invalid>"
    CACHE STRING "The packages' maintainer, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME depositors)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Debian's synopsis: lower case, and not the package's name again.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "depositor records grouped by lawyer, queried in a dialogue")
set(CPACK_PACKAGE_CONTACT "${DEPOSITORS_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME depositors-${PROJECT_VERSION}-win64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The extended description, after the synopsis that cpack puts first: lines of at most 80
    # characters.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "depositors loads BASE3.DAT, a file of 64-byte depositor records in code page
866, groups the records by lawyer in a balanced tree and answers queries in a
console dialogue in Russian: it lists the lawyers, finds the one you type and
prints that lawyer's depositors whose sum reaches a minimum you type, sorted
by full name, as a table.
.
depositors-sample writes such a file of invented records to try it on.")
    # The C and C++ runtimes the programs link: found by dpkg-shlibdeps (dpkg-dev) when it is
    # there.
    find_program(DPKG_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
    if(DPKG_SHLIBDEPS_PROGRAM)
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    else()
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
    endif()
    set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/install_overrides.cmake)
endif()

include(CPack)
