#!/usr/bin/env bash
# Runs the README's first command on a copy of the source tree, as on a machine with
# nothing but a compiler, CMake and Ninja: GoogleTest, Google Benchmark and libarchive
# (through pkg-config) are hidden from the configure. It must build the program alone,
# say in one line what it leaves out, convert the example completely, refuse an archive
# with 73, and leave everything that cmake --install installs.
# Usage: bare_build_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1 source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The first line of the README's first shell block is the command a newcomer types.
command=$(awk '/^```sh$/ { getline; print; exit }' "$source/README.md")
hidden='-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON'
bare=${command/#cmake -S . -B build /cmake -S . -B build $hidden }
[ "$bare" != "$command" ] || fail "the README's first command does not start with 'cmake -S . -B build ': $command"

# The source without any build folders or pages made in it.
mkdir "$tmp/src"
tar -C "$source" --exclude='./build*' --exclude='./.git' --exclude='./example/nodes.html' -cf - . |
  tar -C "$tmp/src" -xf -

status=0
(cd "$tmp/src" && CMAKE_BUILD_PARALLEL_LEVEL=4 setsid bash -c "$bare" >"$tmp/log" 2>&1 </dev/null) || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/log"; fail "the README's first command exited with $status"; }

notes=$(grep -c 'Not building .*libarchive not found.*GoogleTest not found.*Google Benchmark not found' "$tmp/log" || true)
[ "$notes" -eq 1 ] || { cat "$tmp/log"; fail "the configure does not say once, in one line, what it leaves out"; }
tail -c 9 "$tmp/src/example/nodes.html" | grep -q '</html>' || fail "the example's page is not complete"
# An archive beside the list, newer than it, is read and refused: this build reads none.
cp -r "$tmp/src/example" "$tmp/packed"
printf 'PK\003\004 an archive' >"$tmp/packed/nodelist.z59"
touch -d '+1 hour' "$tmp/packed/nodelist.z59"
status=0
(cd "$tmp/packed" && "$tmp/src/build/tabulon" example.cfg >"$tmp/packed.log" 2>&1 </dev/null) || status=$?
[ "$status" -eq 73 ] || { cat "$tmp/packed.log"; fail "an archive in a build without libarchive gave $status, not 73"; }
cmp -s "$tmp/packed/nodes.html" "$tmp/src/example/nodes.html" || fail "the refused archive changed the page"
# Only the program and its libraries: no test, benchmark or tool was built.
built=$(cd "$tmp/src/build" && find . -type f -perm -u+x -newer CMakeCache.txt ! -name '*.sh' | sort | tr '\n' ' ')
[ "$built" = "./tabulon " ] || fail "the first command built more than the program: $built"
"$cmake" --install "$tmp/src/build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; fail "cmake --install fails after the README's first command"; }
[ -x "$tmp/prefix/bin/tabulon" ] || fail "cmake --install did not install the program"
echo "with no test libraries, the README's first command built only the program and converted the example"
