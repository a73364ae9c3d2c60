# Run by cpack alone while it stages the Debian package, never by `cmake --install`: the lintian
# overrides belong to the package, not to an installation by hand. file(INSTALL) adds DESTDIR,
# the staging folder.
file(INSTALL ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
     DESTINATION ${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides
     RENAME depositors)
