# `cpack` (from a configured build directory) packs what `cmake --install` installs: on Linux
# a Debian package of both programs and their manual pages, under /usr; for Windows a zip,
# depositors-<version>-win64.zip, of one folder that holds both programs and README.txt.
set(CPACK_PACKAGE_NAME depositors)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "depositors loads BASE3.DAT, a file of 64-byte depositor records, groups them by lawyer and \
answers queries in a console dialogue in Russian. depositors-sample writes such a file of \
invented records.")
set(CPACK_PACKAGE_CONTACT "depositors developers <depositors@example.org>")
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
    # The C and C++ runtimes the programs link: found by dpkg-shlibdeps (dpkg-dev) when it is
    # there.
    find_program(DPKG_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
    if(DPKG_SHLIBDEPS_PROGRAM)
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    else()
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
    endif()
endif()

include(CPack)
