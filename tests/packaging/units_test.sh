#!/usr/bin/env bash
# The installed systemd units pass systemd-analyze verify, as the service and timer of
# one configuration (tabulon@brightwater), with the installed program as ExecStart.
# Usage: units_test.sh CMAKE BUILD_DIR
# Exits 77 (skipped) where systemd-analyze is missing.
set -euo pipefail
cmake=$1 build=$2
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze not found: the units cannot be verified here; skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" ||
  { cat "$tmp/install.log"; fail "cmake --install failed"; }
mkdir "$tmp/units"
for kind in service timer; do
  cp "$tmp/prefix/lib/systemd/system/tabulon@.$kind" "$tmp/units/tabulon@brightwater.$kind"
done
# The man page is not where man looks: its Documentation= entry is not checked. A
# setting it cannot parse it only warns of: any word from it fails the test.
said=$(systemd-analyze verify --man=no "$tmp/units/tabulon@brightwater.timer" \
  "$tmp/units/tabulon@brightwater.service" 2>&1) || { echo "$said"; fail "systemd-analyze verify rejects the units"; }
[ -z "$said" ] || { echo "$said"; fail "systemd-analyze verify warns about the units"; }
echo "tabulon@.service and tabulon@.timer pass systemd-analyze verify"
