#!/usr/bin/env bash
# Installs, from Debian's packages, what the tests need and a fresh machine may lack.
# Does nothing when everything is there; needs root (or sudo) only when it installs.
set -euo pipefail

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
command -v g++ >/dev/null || missing+=(g++)
[ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev libgmock-dev)
[ -e /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
# Packed nodelists are read through libarchive; the archive tests make ZIP and 7-Zip files.
pkg-config --exists libarchive 2>/dev/null || missing+=(pkg-config libarchive-dev)
command -v zip >/dev/null || missing+=(zip)
command -v 7z >/dev/null || missing+=(p7zip-full)
# The man page check renders it with groff.
command -v groff >/dev/null || missing+=(groff-base)
# The service's system call check, like the folder read error test, traces the program.
# Its exposure and syntax checks need systemd-analyze, which comes with systemd itself:
# not installed here (it is the init system), those checks report themselves skipped.
command -v strace >/dev/null || missing+=(strace)
# The real-terminal check runs the program in tmux.
command -v tmux >/dev/null || missing+=(tmux)
# The fuzz run builds with clang and links libFuzzer's runtime.
command -v clang++ >/dev/null || missing+=(clang)
compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null || missing+=(libclang-rt-14-dev)
# The browser check renders pages in Debian's Chromium: installed in CI, or when root may
# install it; elsewhere that check reports itself skipped.
if [ ! -x /usr/bin/chromium ] && { [ -n "${CI:-}" ] || [ "$(id -u)" -eq 0 ]; }; then
  missing+=(chromium)
fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
