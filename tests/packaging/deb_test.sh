#!/usr/bin/env bash
# Builds the Debian package in a scratch folder with cpack and checks its control
# fields and file list, its copyright file (machine-readable, carrying the project's MIT
# licence word for word), its changelog, and the /usr paths in its unit and man page,
# then runs the program it carries on the example it carries.
# Usage: deb_test.sh CPACK BUILD_DIR VERSION LICENSE
# Exits 77 (skipped) where dpkg-deb is missing.
set -euo pipefail
cpack=$1 build=$2 version=$3 licence=$4
if ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb not found: the Debian package cannot be built or read here; skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$tmp"/out/tabulon_"$version"_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single tabulon_${version}_*.deb: $(ls "$tmp/out")"
deb=${debs[0]}

# The control fields: FIELD and the extended regular expression its whole value matches.
# The program loads libarchive only when it meets an archive, and a plain list needs
# none: the package recommends it (in a build that reads archives) and never depends on it.
recommends=''
grep -q '^LIBARCHIVE_FOUND:INTERNAL=1' "$build/CMakeCache.txt" && recommends=libarchive13
package='[a-z0-9.+-]+( \([<>=]+ [^)]+\))?'
while IFS='|' read -r field pattern; do
  value=$(dpkg-deb -f "$deb" "$field")
  grep -Eqx -- "$pattern" <<<"$value" || fail "the package's $field is '$value', not /$pattern/"
done <<FIELDS
Package|tabulon
Version|${version//./[.]}
Architecture|$(dpkg --print-architecture)
Section|utils
Priority|optional
Maintainer|[^<>]+ <[^@<>]+@[^@<>]+>
Depends|$package(, $package)*
Recommends|$recommends
FIELDS
dpkg-deb -f "$deb" Depends | grep -Eq '(^|, )libc6( |,|$)' || fail "the package does not depend on libc6"
! dpkg-deb -f "$deb" Depends | grep -q libarchive || fail "the package depends on libarchive: $(dpkg-deb -f "$deb" Depends)"
[ "$(dpkg-deb -f "$deb" Description | head -n 1)" = 'converts a FidoNet nodelist into one HTML page' ] ||
  fail "the package's description does not begin with its summary"

dpkg-deb -c "$deb" | awk '{print $1, $6}' | sort -k2 >"$tmp/contents"
expected="drwxr-xr-x ./usr/
drwxr-xr-x ./usr/bin/
-rwxr-xr-x ./usr/bin/tabulon
drwxr-xr-x ./usr/lib/
drwxr-xr-x ./usr/lib/systemd/
drwxr-xr-x ./usr/lib/systemd/system/
-rw-r--r-- ./usr/lib/systemd/system/tabulon@.service
-rw-r--r-- ./usr/lib/systemd/system/tabulon@.timer
drwxr-xr-x ./usr/share/
drwxr-xr-x ./usr/share/doc/
drwxr-xr-x ./usr/share/doc/tabulon/
-rw-r--r-- ./usr/share/doc/tabulon/README.md
-rw-r--r-- ./usr/share/doc/tabulon/changelog.gz
-rw-r--r-- ./usr/share/doc/tabulon/copyright
drwxr-xr-x ./usr/share/doc/tabulon/example/
-rw-r--r-- ./usr/share/doc/tabulon/example/example.cfg
-rw-r--r-- ./usr/share/doc/tabulon/example/footer.txt
-rw-r--r-- ./usr/share/doc/tabulon/example/header.txt
-rw-r--r-- ./usr/share/doc/tabulon/example/nodelist.358
drwxr-xr-x ./usr/share/man/
drwxr-xr-x ./usr/share/man/man1/
-rw-r--r-- ./usr/share/man/man1/tabulon.1.gz"
diff <(echo "$expected") "$tmp/contents" >"$tmp/diff" ||
  { cat "$tmp/diff"; fail "the package's file list differs (< expected, > found)"; }

dpkg-deb -x "$deb" "$tmp/root"
copyright=$tmp/root/usr/share/doc/tabulon/copyright
said=$(bash "$(dirname "$0")/copyright_check.sh" "$copyright" "$licence") ||
  { echo "$said"; fail "the package's copyright file is not the machine-readable form of LICENSE"; }

gzip -dc "$tmp/root/usr/share/doc/tabulon/changelog.gz" >"$tmp/changelog"
[ "$(head -n 1 "$tmp/changelog")" = "tabulon ($version) unstable; urgency=medium" ] ||
  fail "the package's changelog does not begin with version $version"
if command -v dpkg-parsechangelog >/dev/null; then
  said=$(dpkg-parsechangelog -l "$tmp/changelog" --all 2>&1 >/dev/null) || true
  [ -z "$said" ] || { echo "$said"; fail "dpkg-parsechangelog does not read the package's changelog cleanly"; }
fi
grep -qx "ExecStart=/usr/bin/tabulon /etc/tabulon/%i.cfg" "$tmp/root/usr/lib/systemd/system/tabulon@.service" ||
  fail "the packaged service does not run /usr/bin/tabulon"
gzip -dc "$tmp/root/usr/share/man/man1/tabulon.1.gz" | grep -q '^\.I /usr/share/doc/tabulon/example/$' ||
  fail "the packaged man page does not name /usr/share/doc/tabulon/example/"

# The packaged program converts the packaged example completely.
cp -r "$tmp/root/usr/share/doc/tabulon/example" "$tmp/run"
status=0
(cd "$tmp/run" && setsid "$tmp/root/usr/bin/tabulon" example.cfg >screen.log 2>&1 </dev/null) || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/run/screen.log"; fail "the packaged program exited with $status"; }
tail -c 9 "$tmp/run/nodes.html" | grep -q '</html>' || fail "the packaged program's page is not complete"
echo "$(basename "$deb"): name, version and file list and licence as expected; its program converts its example"
