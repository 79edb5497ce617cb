#!/usr/bin/env bash
# Checks a Debian copyright file in the machine-readable format against the project's
# LICENSE: the format line, paragraphs of "Field: value" lines and indented
# continuations, a "Files: *" paragraph with LICENSE's copyright holders, a text for
# every licence it names, and the Expat text equal, line for line, to LICENSE's.
# Usage: copyright_check.sh COPYRIGHT LICENSE; says what is wrong and exits 1.
set -euo pipefail
copyright=$1 licence=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "copyright file: $*"; exit 1; }

[ "$(head -n 1 "$copyright")" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
  fail "its first line is not the format line: $(head -n 1 "$copyright")"

# Each paragraph as one record, fields split by "|": its Files, Copyright and License first lines, and the
# licence text its License field carries (continuation lines, " ." as an empty line),
# written to $tmp/text.N for paragraph N.
awk -v dir="$tmp" '
  function close_paragraph() {
    if (fields) print n "|" files "|" holders "|" name "|" text_lines
    fields = 0; files = holders = name = ""; text_lines = 0; field = ""
  }
  BEGIN { n = 0 }
  /^[ \t]*$/ { close_paragraph(); next }
  /^[A-Za-z][A-Za-z0-9-]*:/ {
    if (!fields) n++
    fields++
    field = substr($0, 1, index($0, ":") - 1)
    if (field in seen && seen[field] == n) { print "duplicate field " field " in paragraph " n > "/dev/stderr"; bad = 1 }
    seen[field] = n
    value = substr($0, index($0, ":") + 1); sub(/^ +/, "", value)
    if (field == "Files") files = value
    if (field == "Copyright") holders = value
    if (field == "License") name = value
    next
  }
  /^ / {
    if (!fields) { print "continuation line outside a field: " $0 > "/dev/stderr"; bad = 1; next }
    if (field == "License") {
      line = substr($0, 2); if (line == ".") line = ""
      print line > (dir "/text." n); text_lines++
    }
    next
  }
  { print "neither a field nor a continuation: " $0 > "/dev/stderr"; bad = 1 }
  END { close_paragraph(); exit bad }
' "$copyright" >"$tmp/paragraphs" 2>"$tmp/errors" || fail "$(cat "$tmp/errors")"

upstream=$(grep -m 1 '^Upstream-Name:' "$copyright" | sed 's/^Upstream-Name: *//')
[ "$upstream" = tabulon ] || fail "its Upstream-Name is '$upstream', not tabulon"

holders=$(sed -n 's/^Copyright (c) //p' "$licence")
[ -n "$holders" ] || fail "LICENSE has no 'Copyright (c)' line"
awk -F '|' -v h="$holders" '$2 == "*" && $3 == h && $4 == "Expat"' "$tmp/paragraphs" | grep -q . ||
  fail "no 'Files: *' paragraph with Copyright: $holders and License: Expat"

# Every licence named without its text has a paragraph of its own that carries it.
while IFS='|' read -r n files _ name lines; do
  [ -z "$files" ] || [ -n "$name" ] || fail "paragraph $n (Files: $files) names no licence"
  [ -n "$files" ] || [ -z "$name" ] || [ "$lines" -gt 0 ] || fail "the licence paragraph of $name has no text"
  if [ -n "$files" ] && [ "$lines" -eq 0 ]; then
    awk -F '|' -v l="$name" '$2 == "" && $4 == l && $5 > 0' "$tmp/paragraphs" | grep -q . ||
      fail "licence $name has no text anywhere"
  fi
done <"$tmp/paragraphs"

expat=$(awk -F '|' '$2 == "" && $4 == "Expat" { print $1; exit }' "$tmp/paragraphs")
[ -n "$expat" ] || fail "no stand-alone License: Expat paragraph"
# LICENSE's text: what follows its copyright line, the blank lines around it aside.
sed '1,/^Copyright (c) /d' "$licence" | sed '/./,$!d' >"$tmp/expected"
diff "$tmp/expected" "$tmp/text.$expat" >"$tmp/diff" || fail "its Expat text differs from LICENSE's (< LICENSE, > it):
$(cat "$tmp/diff")"
