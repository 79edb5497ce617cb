#!/usr/bin/env bash
# Builds Tabulon and runs every test it has: a short fuzz run of the whole conversion,
# the suite in a plain build, and the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, whose summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tests/setup.sh
jobs=$(nproc)

# The libraries are required here: a suite that found no GoogleTest or no libarchive must
# fail, not pass with its archive tests skipped.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_TESTS=ON -DTABULON_BENCH=ON \
  -DTABULON_ARCHIVES=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTABULON_FUZZ=ON -DTABULON_TESTS=OFF -DTABULON_ARCHIVES=ON
cmake --build build-fuzz -j "$jobs" --target tabulon_fuzz
bash fuzz/run.sh build-fuzz/fuzz/tabulon_fuzz

# Any sanitizer report fails the test it happens in.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_SANITIZE=ON \
  -DTABULON_TESTS=ON -DTABULON_BENCH=ON -DTABULON_ARCHIVES=ON
cmake --build build-sanitize -j "$jobs"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
