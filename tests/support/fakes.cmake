# The stand-ins for the disk, keyboard and clock, as one library that the tests, the
# fuzzer and the benchmarks link; the program never does.
if(NOT TARGET tabulon_fakes)
  add_library(tabulon_fakes STATIC ${CMAKE_CURRENT_LIST_DIR}/memory_file_system.cpp)
  target_include_directories(tabulon_fakes PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(tabulon_fakes PUBLIC tabulon_platform)
endif()
