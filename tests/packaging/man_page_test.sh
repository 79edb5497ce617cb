#!/usr/bin/env bash
# The man page renders without a single groff warning (-ww turns every kind on).
# Usage: man_page_test.sh MAN_PAGE
# Exits 77 (skipped) where groff is missing.
set -euo pipefail
page=$1
if ! command -v groff >/dev/null; then
  echo "groff not found: the man page cannot be rendered here; skipped"
  exit 77
fi
warnings=$(groff -man -ww -z "$page" 2>&1) || { echo "$warnings"; echo "FAIL: groff failed on $page" >&2; exit 1; }
if [ -n "$warnings" ]; then
  echo "$warnings"
  echo "FAIL: groff warns about $page" >&2
  exit 1
fi
echo "$(basename "$page") renders without warnings"
