# Run at install time (cmake --install, and cpack's staging): the man page, the systemd
# units and the changelog, written with the paths of the prefix being installed to.
# Set before it: tabulon_source_dir, tabulon_version, tabulon_bindir, tabulon_docdir,
# tabulon_mandir (relative to the prefix) and tabulon_gzip (empty when there is none).
set(tabulon_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(TABULON_VERSION ${tabulon_version})
set(TABULON_BINDIR "${CMAKE_INSTALL_PREFIX}/${tabulon_bindir}")
set(TABULON_DOCDIR "${CMAKE_INSTALL_PREFIX}/${tabulon_docdir}")
set(TABULON_UNITDIR "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")

# Writes `source` to `target` under the root, @-variables replaced, gzipped when
# `compress` is set and gzip is at hand, and adds it to the install manifest.
function(tabulon_install_configured source target compress)
  set(path "${tabulon_root}/${target}")
  configure_file("${tabulon_source_dir}/${source}" "${path}" @ONLY)
  if(compress AND tabulon_gzip)
    execute_process(COMMAND "${tabulon_gzip}" -9 -n -f "${path}" COMMAND_ERROR_IS_FATAL ANY)
    set(path "${path}.gz")
  endif()
  # Named as it lands, so that the message and the manifest name the same file.
  message(STATUS "Installing: ${path}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${path}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

tabulon_install_configured(doc/tabulon.1.in "${tabulon_mandir}/man1/tabulon.1" ON)
tabulon_install_configured(doc/changelog "${tabulon_docdir}/changelog" ON)
tabulon_install_configured(systemd/tabulon@.service.in lib/systemd/system/tabulon@.service OFF)
tabulon_install_configured(systemd/tabulon@.timer lib/systemd/system/tabulon@.timer OFF)
