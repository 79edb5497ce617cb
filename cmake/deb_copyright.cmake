# Run by cpack on the staged files before it packs them: the licence, installed as
# share/doc/tabulon/LICENSE, becomes the package's machine-readable copyright file.
# LICENSE is "MIT License", a "Copyright (c) YEARS HOLDER" line and the licence's text,
# which the copyright file's Expat licence paragraph carries line for line.
file(GLOB_RECURSE tabulon_licences ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/tabulon/LICENSE)
if(NOT tabulon_licences)
  message(FATAL_ERROR "no share/doc/tabulon/LICENSE under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(licence IN LISTS tabulon_licences)
  file(READ ${licence} text)
  if(NOT text MATCHES "^MIT License\n+Copyright \\(c\\) ([^\n]+)\n+(.+)$")
    message(FATAL_ERROR "${licence} is not an MIT licence with one copyright line")
  endif()
  set(holders "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" body)
  # A blank line of the text is " ." in a field, every other line is indented by one.
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" body "${body}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" body "${body}")
  string(REPLACE "\n" "\n " body " ${body}")
  get_filename_component(doc ${licence} DIRECTORY)
  file(WRITE ${doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${holders}
License: Expat

License: Expat
${body}
")
  file(REMOVE ${licence})
endforeach()
