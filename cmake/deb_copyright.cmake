# Run by cpack on the staged files before it packs them: the licence, installed as
# share/doc/tabulon/LICENSE, becomes the package's copyright file.
file(GLOB_RECURSE tabulon_licences ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/tabulon/LICENSE)
if(NOT tabulon_licences)
  message(FATAL_ERROR "no share/doc/tabulon/LICENSE under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(licence IN LISTS tabulon_licences)
  get_filename_component(doc ${licence} DIRECTORY)
  file(RENAME ${licence} ${doc}/copyright)
endforeach()
