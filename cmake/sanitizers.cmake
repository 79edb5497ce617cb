# Sanitized builds. TABULON_SANITIZE builds every target with AddressSanitizer and
# UndefinedBehaviorSanitizer, so that any report ends the program with a failure.
# TABULON_FUZZ (clang only) adds the same instrumentation plus the coverage that
# libFuzzer needs, and the fuzz target in fuzz/.

option(TABULON_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TABULON_FUZZ "Build the libFuzzer target (clang only)" OFF)

if(TABULON_SANITIZE OR TABULON_FUZZ)
  set(tabulon_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${tabulon_sanitizer_flags})
  add_link_options(${tabulon_sanitizer_flags})
endif()

if(TABULON_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TABULON_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Coverage for every library; only the fuzz target links libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
  # The layers are defined after this file; the fuzz target links them by name.
  add_subdirectory(${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz)
endif()
