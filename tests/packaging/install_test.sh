#!/usr/bin/env bash
# Installs the build, stripped, into a scratch prefix, checks that every file lands where
# it belongs, as the install's messages name it, and that the man page and the units
# name that prefix's paths, and runs the installed program on the installed example: its
# page must be the one the build tree's program writes from the source example, the date
# line aside.
# Usage: install_test.sh CMAKE BUILD_DIR PROGRAM EXAMPLE_DIR
set -euo pipefail
cmake=$1 build=$2 program=$3 example=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$tmp/prefix" --strip >"$tmp/install.log" ||
  { cat "$tmp/install.log"; fail "cmake --install failed"; }
prefix=$tmp/prefix
doc=$prefix/share/doc/tabulon

# The install's messages name the files as they landed (the man page and the changelog
# as .gz), each once, and every file that landed is named.
sed -n 's/^-- Installing: //p' "$tmp/install.log" | sort >"$tmp/named"
find "$prefix" ! -type d | sort >"$tmp/landed"
diff "$tmp/named" "$tmp/landed" >"$tmp/names.diff" ||
  { cat "$tmp/names.diff"; fail "cmake --install's messages and the files installed differ (< named, > landed)"; }

[ -x "$prefix/bin/tabulon" ] || fail "bin/tabulon is missing or not executable"
[ "$(stat -c %s "$prefix/bin/tabulon")" -lt "$(stat -c %s "$program")" ] ||
  fail "--strip left bin/tabulon as large as the build's"
for unit in tabulon@.service tabulon@.timer; do
  [ -f "$prefix/lib/systemd/system/$unit" ] || fail "lib/systemd/system/$unit is missing"
done
grep -qx "ExecStart=$prefix/bin/tabulon /etc/tabulon/%i.cfg" "$prefix/lib/systemd/system/tabulon@.service" ||
  fail "the service does not run the installed program"
[ -f "$doc/changelog.gz" ] || fail "share/doc/tabulon/changelog.gz is missing"
man_source=$(gzip -dc "$prefix/share/man/man1/tabulon.1.gz" 2>/dev/null || cat "$prefix/share/man/man1/tabulon.1")
grep -q "^\.I $doc/example/\$" <<<"$man_source" || fail "the man page does not name the installed example"
! grep -q '/usr/share/doc\|@[A-Z_]*@' <<<"$man_source" || fail "the man page names paths of another prefix"
grep -q '^\.TH TABULON 1 "[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]"' <<<"$man_source" || fail "the man page carries no date"
[ "$(grep '^\.SH' <<<"$man_source" | tail -n 1)" = ".SH SEE ALSO" ] || fail "the man page does not end with SEE ALSO"
[ -f "$prefix/share/man/man1/tabulon.1.gz" ] || [ -f "$prefix/share/man/man1/tabulon.1" ] ||
  fail "the man page is not in share/man/man1/"
[ -f "$doc/README.md" ] || fail "share/doc/tabulon/README.md is missing"
cmp -s "$example/../LICENSE" "$doc/LICENSE" || fail "share/doc/tabulon/LICENSE is missing or not the project's LICENSE"
# The example is installed byte for byte (CR LF and the final 0x1A kept), and nothing else:
# not a page converted in the source tree.
installed=$(cd "$doc/example" && ls -A | sort | tr '\n' ' ')
[ "$installed" = "example.cfg footer.txt header.txt nodelist.358 " ] ||
  fail "share/doc/tabulon/example holds: $installed"
for f in example.cfg footer.txt header.txt nodelist.358; do
  cmp -s "$example/$f" "$doc/example/$f" || fail "the installed example/$f differs from the source"
done
if command -v man >/dev/null; then
  page=$(ls "$prefix"/share/man/man1/tabulon.1*)
  rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null || true)
  grep -q 'tabulon - convert a FidoNet nodelist' <<<"$rendered" ||
    fail "man -l does not render the installed man page"
fi

# The installed program on a copy of the installed example, and the build tree's
# program on a copy of the source example.
cp -r "$doc/example" "$tmp/installed"
mkdir "$tmp/built"
for f in example.cfg footer.txt header.txt nodelist.358; do cp "$example/$f" "$tmp/built/"; done
for run in "installed:$prefix/bin/tabulon" "built:$program"; do
  dir=$tmp/${run%%:*}
  status=0
  (cd "$dir" && setsid "${run#*:}" example.cfg >screen.log 2>&1 </dev/null) || status=$?
  [ "$status" -eq 0 ] || { cat "$dir/screen.log"; fail "the ${run%%:*} program exited with $status"; }
  tail -c 9 "$dir/nodes.html" | grep -q '</html>' || fail "the ${run%%:*} page does not end with the footer"
  [ "$(grep -c '^<P align="right">last updated [0-9][0-9]-[0-9][0-9]-[0-9]\{4\} </P>'$'\r''$' "$dir/nodes.html")" -eq 1 ] ||
    fail "the ${run%%:*} page has no single date line"
  grep -v '^<P align="right">last updated ' "$dir/nodes.html" >"$dir/undated.html"
done
cmp "$tmp/installed/undated.html" "$tmp/built/undated.html" ||
  fail "the installed program's page differs from the build tree's"
echo "installed to a scratch prefix; the installed program wrote the build tree's page"
