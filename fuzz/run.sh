#!/usr/bin/env bash
# Runs the conversion fuzzer for a fixed time (FUZZ_SECONDS, 50 by default, 60 at most)
# over the seeds and both real nodelists; fails on any crash, hang or broken promise.
# Usage: fuzz/run.sh [path of the built tabulon_fuzz]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fuzzer=${1:-$here/../build-fuzz/fuzz/tabulon_fuzz}
seconds=${FUZZ_SECONDS:-50}
if [ "$seconds" -gt 60 ]; then seconds=60; fi
nodelists=${TABULON_SHARED_NODELISTS:-$here/../../shared/data/nodelists}

work=$here/corpus-run
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$here"/seeds/*.in "$work/corpus/"

# Each real nodelist becomes one seed: a configuration that finds it, two small
# templates, the list itself. The copies live only in the ignored work folder.
separator=$'\n=%=\n'
found=0
for list in "$nodelists"/*/*; do
  [ -f "$list" ] || continue
  case "$list" in *.md) continue ;; esac
  {
    printf '%s' $'Real Net\r\nnodelist\r\npages/nodes.html\r\n' "$separator"
    printf '%s' $'<html><body>\r\n' "$separator" $'</body></html>\r\n' "$separator"
    cat "$list"
  } > "$work/corpus/real-$(basename "$list").in"
  found=$((found + 1))
done
echo "fuzz: $(ls "$work/corpus" | wc -l) seeds, $found of them real nodelists, $seconds seconds"

status=0
"$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -dict="$here/tabulon.dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  "$work/corpus" > "$work/fuzz.log" 2>&1 || status=$?
tail -n 25 "$work/fuzz.log"
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log" | tail -n 1)
echo "fuzz: ${runs:-unknown} executions, exit status $status"
if [ "$status" -ne 0 ] || ls "$work/artifacts" | grep -q .; then
  echo "fuzz: FAILED; inputs kept in $work/artifacts" >&2
  exit 1
fi
