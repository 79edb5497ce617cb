# The fuzz checks as one object library: the fuzz target links them with libFuzzer,
# the fault tests replay the seeds through them in every ordinary build.
if(NOT TARGET tabulon_fuzz_checks)
  file(GLOB tabulon_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_library(tabulon_fuzz_checks OBJECT ${tabulon_fuzz_sources})
  target_include_directories(tabulon_fuzz_checks PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(tabulon_fuzz_checks PUBLIC tabulon_run)
endif()
