#!/usr/bin/env bash
# The installed service's exposure, as systemd-analyze security rates it offline, is at
# most 4.0: as shipped (a root run) and with the drop-in the README and the man page
# give it (User= the page's owner, ReadWritePaths= the page's folder), which must also
# pass systemd-analyze verify.
# Usage: unit_exposure_test.sh CMAKE BUILD_DIR
# Exits 77 (skipped) where systemd-analyze is missing or cannot rate a unit file offline.
set -euo pipefail
cmake=$1 build=$2
limit=4.0
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze not found: the service's exposure cannot be measured here; skipped"
  exit 77
fi
if ! systemd-analyze security --help 2>/dev/null | grep -q -- '--offline'; then
  echo "this systemd-analyze ($(systemd-analyze --version | head -n 1)) has no security --offline: the exposure cannot be measured here; skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" ||
  { cat "$tmp/install.log"; fail "cmake --install failed"; }
mkdir "$tmp/units"
unit=$tmp/units/tabulon@brightwater.service
cp "$tmp/prefix/lib/systemd/system/tabulon@.service" "$unit"

# The overall exposure of the unit, with the drop-ins beside it at that moment.
exposure() {
  local said
  said=$(cd "$tmp/units" && systemd-analyze security --offline=true --no-pager ./tabulon@brightwater.service 2>&1) ||
    { echo "$said" >&2; fail "systemd-analyze security rejects the service"; }
  sed -n 's/^→ Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p' <<<"$said" | grep . ||
    { echo "$said" >&2; fail "systemd-analyze security gave no overall exposure"; }
}
within() { awk -v e="$1" -v l="$limit" 'BEGIN { exit !(e + 0 <= l + 0) }'; }

shipped=$(exposure)
mkdir "$unit.d"
printf '[Service]\nUser=fido\nReadWritePaths=/srv/www/htdocs\n' >"$unit.d/page.conf"
said=$(systemd-analyze verify --man=no "$unit" 2>&1) || { echo "$said"; fail "systemd-analyze verify rejects the service with its drop-in"; }
[ -z "$said" ] || { echo "$said"; fail "systemd-analyze verify warns about the service with its drop-in"; }
dropped_in=$(exposure)

within "$shipped" || fail "the service as shipped has exposure $shipped, over $limit"
within "$dropped_in" || fail "the service with User= and ReadWritePaths= has exposure $dropped_in, over $limit"
echo "tabulon@.service exposure: $shipped as shipped, $dropped_in with User= and ReadWritePaths= (at most $limit)"
