# Installation and the Debian package: the program in bin/, its manual page in
# share/man/man1/, the systemd units in lib/systemd/system/, the README, the changelog,
# the licence and the example in share/doc/tabulon/.
include(GNUInstallDirs)

# The manual page, gzipped as Debian's are (man reads it either way), the systemd units
# and the changelog are written at install time, so that the paths they name are those
# of the prefix installed to. The build tree has the page for the prefix configured.
find_program(TABULON_GZIP gzip)
set(TABULON_VERSION ${PROJECT_VERSION})
set(TABULON_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(TABULON_DOCDIR ${CMAKE_INSTALL_FULL_DOCDIR})
set(TABULON_UNITDIR ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
configure_file(${PROJECT_SOURCE_DIR}/doc/tabulon.1.in ${PROJECT_BINARY_DIR}/doc/tabulon.1 @ONLY)

install(TARGETS tabulon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "
  set(tabulon_source_dir [[${PROJECT_SOURCE_DIR}]])
  set(tabulon_version [[${PROJECT_VERSION}]])
  set(tabulon_bindir [[${CMAKE_INSTALL_BINDIR}]])
  set(tabulon_docdir [[${CMAKE_INSTALL_DOCDIR}]])
  set(tabulon_mandir [[${CMAKE_INSTALL_MANDIR}]])
  set(tabulon_gzip [[${TABULON_GZIP}]])
  include([[${CMAKE_CURRENT_LIST_DIR}/install_configured.cmake]])
")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Listed one by one, so that a page converted in the source tree is never installed.
install(FILES
          ${PROJECT_SOURCE_DIR}/example/nodelist.358
          ${PROJECT_SOURCE_DIR}/example/header.txt
          ${PROJECT_SOURCE_DIR}/example/footer.txt
          ${PROJECT_SOURCE_DIR}/example/example.cfg
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/example)

# cpack -G DEB: the same files under /usr. The version is the project's.
set(CPACK_PACKAGE_NAME tabulon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts a FidoNet nodelist into one HTML page")
set(CPACK_PACKAGE_DESCRIPTION [[Tabulon reads a FidoNet distribution nodelist and writes one HTML page: a
five-column table with a row for every zone, host, plain node and ";A" comment,
between a header and a footer template. It is a batch tool for a BBS sysop's
nightly job; a run shows its progress on the terminal.]])
# Write the values above into CPackConfig.cmake as they stand, quotes and semicolons kept.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_CONTACT "Tabulon maintainers <tabulon@example.org>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(TABULON_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TABULON_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
# libarchive is loaded only when an archive is met, so no library check finds it, and a
# plain list needs none: recommended, not required (without it an archive is refused
# with 73).
if(LIBARCHIVE_FOUND)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libarchive13")
endif()
# A Debian package states its licence in share/doc/PACKAGE/copyright, in the
# machine-readable format; the file is written from LICENSE as the package is staged.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_copyright.cmake)
include(CPack)
