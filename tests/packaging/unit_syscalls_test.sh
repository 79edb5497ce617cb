#!/usr/bin/env bash
# Every system call the program makes is one the service's SystemCallFilter= lets
# through: the program is traced on copies of the example (a new page, an old page kept
# with its owner and mode, a damaged list that fails, and, in a build that reads them, a
# zipped list), and the names traced are checked against the filter's groups as
# systemd-analyze expands them. A call the filter refuses would fail the nightly run.
# Usage: unit_syscalls_test.sh PROGRAM SERVICE_UNIT EXAMPLE_DIR ARCHIVES(ON|OFF)
# Exits 77 (skipped) where systemd-analyze or strace is missing or cannot trace.
set -euo pipefail
program=$1 unit=$2 example=$3 archives=$4
for tool in systemd-analyze strace; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found: the service's system call filter cannot be checked here; skipped"
    exit 77
  fi
done
if ! strace -f -qq -o /dev/null true 2>/dev/null; then
  echo "strace cannot trace here (ptrace refused): the system call filter is not checked; skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The system calls of one filter group, its nested groups expanded.
declare -A expanded=()
group_calls() {
  local name=$1 line
  [ -z "${expanded[$name]:-}" ] || return 0
  expanded[$name]=1
  systemd-analyze syscall-filter "$name" >"$tmp/group" || fail "systemd-analyze does not know $name"
  while read -r line; do
    case $line in
      '' | '#'* | "$name") ;;
      @*) group_calls "$line" ;;
      *) echo "$line" ;;
    esac
  done < <(cat "$tmp/group")
}
calls_of() {
  local word
  expanded=()
  for word in $1; do
    case $word in
      @*) group_calls "$word" ;;
      *) echo "$word" ;;
    esac
  done | sort -u
}

# The filter's lines in order: the first allow list sets what passes, a ~ line takes
# calls out, a later allow line puts calls back.
: >"$tmp/allowed"
first=yes
while IFS= read -r value; do
  if [[ $value == '~'* ]]; then
    calls_of "${value#\~}" >"$tmp/these"
    comm -23 "$tmp/allowed" "$tmp/these" >"$tmp/next"
  else
    calls_of "$value" >"$tmp/these"
    sort -u "$tmp/allowed" "$tmp/these" >"$tmp/next"
  fi
  mv "$tmp/next" "$tmp/allowed"
  first=no
done < <(sed -n 's/^SystemCallFilter=//p' "$unit")
[ "$first" = no ] || fail "$(basename "$unit") has no SystemCallFilter= line"
[ -s "$tmp/allowed" ] || fail "the filter of $(basename "$unit") lets no call through"

# One traced run: NAME EXPECTED_STATUS, in the folder $tmp/NAME prepared beforehand.
trace() {
  local name=$1 expected=$2 status=0
  (cd "$tmp/$name" && strace -f -qq -o "$tmp/$name.trace" "$program" example.cfg >run.log 2>&1 </dev/null) ||
    status=$?
  [ "$status" -eq "$expected" ] || { cat "$tmp/$name/run.log"; fail "the $name run exited with $status, not $expected"; }
  sed -nE 's/^[0-9]+ +([a-z_0-9]+)\(.*/\1/p' "$tmp/$name.trace" >>"$tmp/traced"
}
# The example's four files alone, without a page converted in the source tree.
example_in() {
  mkdir "$tmp/$1"
  for f in example.cfg footer.txt header.txt nodelist.358; do cp "$example/$f" "$tmp/$1/"; done
}
: >"$tmp/traced"
example_in new
trace new 0
cp -r "$tmp/new" "$tmp/kept"
chmod 0604 "$tmp/kept/nodes.html"
trace kept 0
[ "$(stat -c %a "$tmp/kept/nodes.html")" = 604 ] || fail "the kept run did not keep the page's mode"
example_in damaged
sed -i '5s/[A-Za-z]/Q/' "$tmp/damaged/nodelist.358"
trace damaged 80
if [ "$archives" = ON ] && command -v zip >/dev/null; then
  example_in zipped
  (cd "$tmp/zipped" && zip -q nodelist.z58 nodelist.358 && rm nodelist.358)
  trace zipped 0
fi

sort -u "$tmp/traced" >"$tmp/calls"
[ "$(wc -l <"$tmp/calls")" -gt 10 ] || fail "the trace holds almost no system calls: $(tr '\n' ' ' <"$tmp/calls")"
refused=$(comm -23 "$tmp/calls" "$tmp/allowed" | tr '\n' ' ')
[ -z "$refused" ] || fail "the service's filter refuses calls the program makes: $refused"
echo "the program's $(wc -l <"$tmp/calls") system calls all pass the service's filter"
