# The fuzz checks as one object library: the fuzz target links them with libFuzzer,
# the fault tests replay the seeds through them in every ordinary build. Each of the
# two compiles the entry point, conversion_fuzzer.cpp, itself.
include(${CMAKE_CURRENT_LIST_DIR}/../tests/support/fakes.cmake)
if(NOT TARGET tabulon_fuzz_checks)
  file(GLOB tabulon_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  list(REMOVE_ITEM tabulon_fuzz_sources ${CMAKE_CURRENT_LIST_DIR}/conversion_fuzzer.cpp)
  add_library(tabulon_fuzz_checks OBJECT ${tabulon_fuzz_sources})
  target_include_directories(tabulon_fuzz_checks PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../tests)
  target_link_libraries(tabulon_fuzz_checks PUBLIC tabulon_run tabulon_fakes)
endif()
set(TABULON_FUZZ_ENTRY ${CMAKE_CURRENT_LIST_DIR}/conversion_fuzzer.cpp)
