#!/usr/bin/env bash
# Speed and memory of a conversion. Generates the benchmark's nodelists (40,000 and
# 1,000,000 lines by default, fixed seed), converts each with stdout sent to a file (the
# log), and prints wall time, lines and bytes per second and peak resident memory; then
# compares the program on the largest list with the awk script, the floor and the
# program on a terminal, in one alternating run (program, awk, floor, floor with flush, cat,
# program on a terminal, ...), and prints the median times and the median of each
# round's ratios. The floor (`tabulon_floor`) reads the list in 64 KiB blocks and
# writes as many bytes as the page holds in blocks of the same size: the least this job
# can cost. The floor with flush also flushes its new file to disk and renames it into
# place, as the program replaces its page; it is shown beside the floor. The terminal
# run has `script` give the program a terminal, so that the progress screen is drawn.
#
#   bash bench/run.sh [BUILD_DIR]          (or: cmake --build BUILD_DIR --target bench)
#
# Environment: ROUNDS (default 7), BENCH_WORK (where the lists, pages and screen text
# go; default ${TMPDIR:-/tmp}/tabulon-bench), SIZES (default "40000 1000000"; the last
# one is compared; "40000 10000000 1000000" adds the peak memory on 10,000,000 lines and
# still compares the 1,000,000-line list), BENCH_CPU (the one CPU every
# timed run is held to, so that moves between CPUs do not blur the figures; default the
# last CPU, "none" for no pinning).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
rounds=${ROUNDS:-7}
work=${BENCH_WORK:-${TMPDIR:-/tmp}/tabulon-bench}
read -r -a sizes <<<"${SIZES:-40000 1000000}"
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
pin=()
if [[ $cpu != none ]] && command -v taskset >/dev/null; then pin=(taskset -c "$cpu"); else cpu=none; fi

program=$build/tabulon
generate=$build/bench/tabulon_generate_nodelist
floor=$build/bench/tabulon_floor
measure=$build/bench/tabulon_measure
for tool in "$program" "$generate" "$floor" "$measure"; do
  if [[ ! -x $tool ]]; then
    echo "missing $tool: build it first (cmake --build $build --target bench)" >&2
    exit 1
  fi
done
for needed in mawk script; do
  if ! command -v "$needed" >/dev/null; then
    echo "$needed not found: the comparison needs it" >&2
    exit 1
  fi
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Lays out one list's directory: the nodelist, the configuration and the templates.
# Leaves "lines bytes rows row_bytes" of the list in $dir/tally.
prepare() {
  local lines=$1 dir=$work/$1
  mkdir -p "$dir"
  if [[ ! -s $dir/tally || ! -s $dir/benchnet.233 ]]; then
    "$generate" "$lines" "$dir/benchnet.233" >"$dir/tally"
  fi
  printf 'Benchnet\r\nbenchnet\r\npage.html\r\n' >"$dir/bench.cfg"
  cp "$here/../example/header.txt" "$here/../example/footer.txt" "$dir/"
}

# One run of the program in the list's directory; prints "wall_seconds peak_kib".
run_program() {
  local dir=$work/$1 result
  result=$(cd "$dir" && "$measure" screen.txt "${pin[@]}" "$program" bench.cfg </dev/null)
  check_status "$result" "tabulon on the $1-line list"
  echo "${result% *}"
}
run_awk() {
  local dir=$work/$1 result
  result=$("$measure" "$dir/awk-rows.txt" "${pin[@]}" mawk -f "$here/rows.awk" "$dir/benchnet.233" </dev/null)
  check_status "$result" "mawk"
  echo "${result% *}"
}
run_floor() {
  local dir=$work/$1 result
  result=$("$measure" "$dir/floor-stdout.txt" "${pin[@]}" "$floor" "$dir/benchnet.233" "$page_size" "$dir/floor.html" </dev/null)
  check_status "$result" "the floor"
  echo "${result% *}"
}
run_floor_flush() {
  local dir=$work/$1 result
  result=$("$measure" "$dir/floor-stdout.txt" "${pin[@]}" "$floor" --flush "$dir/benchnet.233" "$page_size" "$dir/floor-flush.html" </dev/null)
  check_status "$result" "the floor with flush"
  echo "${result% *}"
}
# A plain copy of the list, `cat LIST > COPY`: what moving the list's bytes alone costs.
run_cat() {
  local dir=$work/$1 result
  result=$("$measure" "$dir/cat-copy.txt" "${pin[@]}" cat "$dir/benchnet.233" </dev/null)
  check_status "$result" "cat"
  echo "${result% *}"
}
# The program with a terminal for its standard output: the progress screen drawn.
run_terminal() {
  local dir=$work/$1 result
  result=$(cd "$dir" && "$measure" terminal.txt "${pin[@]}" script -qec "$program bench.cfg" /dev/null </dev/null)
  check_status "$result" "tabulon on a terminal"
  echo "${result% *}"
}
check_status() {
  local status=${1##* }
  if [[ $status != 0 ]]; then
    echo "$2 ended with status $status" >&2
    exit 1
  fi
}

# The page's table rows must be exactly the awk script's rows: same work on both sides.
check_rows() {
  local dir=$work/$1 rows header_lines
  read -r _ _ rows _ <"$dir/tally"
  header_lines=$(tr -cd '\n' <"$dir/header.txt" | wc -c)
  tail -n +"$((header_lines + 3))" "$dir/page.html" | head -n "$rows" >"$dir/page-rows.txt"
  if ! cmp -s "$dir/page-rows.txt" "$dir/awk-rows.txt"; then
    echo "the page's rows differ from the awk script's rows ($dir/page-rows.txt, $dir/awk-rows.txt)" >&2
    exit 1
  fi
  for copy in floor.html floor-flush.html; do
    if [[ $(stat -c %s "$dir/$copy") != "$page_size" ]]; then
      echo "the floor's page ($copy) is not the size of the program's page" >&2
      exit 1
    fi
  done
}

mkdir -p "$work"
echo "Benchmark in $work ($(stat -f -c %T "$work")), $rounds rounds, $(nproc) CPUs, pinned to CPU: $cpu"
for lines in "${sizes[@]}"; do prepare "$lines"; done

printf '\n%-9s %10s %12s %9s %12s %9s %10s\n' lines bytes "page bytes" "wall s" "lines/s" "MB/s" "peak KiB"
declare -A peak
for lines in "${sizes[@]}"; do
  dir=$work/$lines
  read -r _ bytes _ _ <"$dir/tally"
  walls=()
  peak[$lines]=0
  for ((r = 0; r < rounds; r++)); do
    read -r wall kib < <(run_program "$lines")
    walls+=("$wall")
    if ((kib > peak[$lines])); then peak[$lines]=$kib; fi
  done
  wall=$(printf '%s\n' "${walls[@]}" | median)
  page_bytes=$(stat -c %s "$dir/page.html")
  awk -v l="$lines" -v b="$bytes" -v p="$page_bytes" -v w="$wall" -v k="${peak[$lines]}" \
    'BEGIN { printf "%-9d %10d %12d %9.3f %12.0f %9.1f %10d\n", l, b, p, w, l / w, b / w / 1e6, k }'
done

big=${sizes[-1]}
dir=$work/$big
page_size=$(stat -c %s "$dir/page.html")
program_walls=() awk_walls=() floor_walls=() flush_walls=() cat_walls=() terminal_walls=()
for ((r = 0; r < rounds; r++)); do
  read -r wall _ < <(run_program "$big"); program_walls+=("$wall")
  read -r wall _ < <(run_awk "$big"); awk_walls+=("$wall")
  read -r wall _ < <(run_floor "$big"); floor_walls+=("$wall")
  read -r wall _ < <(run_floor_flush "$big"); flush_walls+=("$wall")
  read -r wall _ < <(run_cat "$big"); cat_walls+=("$wall")
  read -r wall _ < <(run_terminal "$big"); terminal_walls+=("$wall")
done
check_rows "$big"
t=$(printf '%s\n' "${program_walls[@]}" | median)
a=$(printf '%s\n' "${awk_walls[@]}" | median)
f=$(printf '%s\n' "${floor_walls[@]}" | median)
ff=$(printf '%s\n' "${flush_walls[@]}" | median)
c=$(printf '%s\n' "${cat_walls[@]}" | median)
# Each round's own ratios, so that a slow spell of the machine weighs on both sides.
ta=$(for ((r = 0; r < rounds; r++)); do echo "${program_walls[r]} ${awk_walls[r]}"; done | awk '{ print $1 / $2 }' | median)
tf=$(for ((r = 0; r < rounds; r++)); do echo "${program_walls[r]} ${floor_walls[r]}"; done | awk '{ print $1 / $2 }' | median)
tff=$(for ((r = 0; r < rounds; r++)); do echo "${program_walls[r]} ${flush_walls[r]}"; done | awk '{ print $1 / $2 }' | median)
tc=$(for ((r = 0; r < rounds; r++)); do echo "${program_walls[r]} ${cat_walls[r]}"; done | awk '{ print $1 / $2 }' | median)
tt=$(printf '%s\n' "${terminal_walls[@]}" | median)
ttl=$(for ((r = 0; r < rounds; r++)); do echo "${terminal_walls[r]} ${program_walls[r]}"; done | awk '{ print $1 / $2 }' | median)
peaks=$(for lines in "${sizes[@]}"; do echo "${peak[$lines]}"; done)
peak_low=$(printf '%s\n' $peaks | sort -n | head -1)
peak_high=$(printf '%s\n' $peaks | sort -n | tail -1)
peak_list=$(for lines in "${sizes[@]}"; do printf '%d KiB on %d lines, ' "${peak[$lines]}" "$lines"; done)

echo
echo "On the $big-line list, alternating, $rounds rounds (medians):"
awk -v t="$t" -v a="$a" -v f="$f" -v ff="$ff" -v c="$c" -v tt="$tt" -v ta="$ta" -v tf="$tf" -v tff="$tff" -v tc="$tc" -v ttl="$ttl" \
    -v lo="$peak_low" -v hi="$peak_high" -v pl="${peak_list%, }" 'BEGIN {
  printf "  tabulon %.3f s   mawk rows.awk %.3f s   floor %.3f s   floor with flush %.3f s   cat %.3f s   tabulon on a terminal %.3f s\n", t, a, f, ff, c, tt
  printf "  tabulon / mawk  = %.3f   (target at most 0.25)  %s\n", ta, (ta <= 0.25 ? "met" : "NOT MET")
  printf "  tabulon / floor = %.3f   (target at most 4)  %s\n", tf, (tf <= 4 ? "met" : "NOT MET")
  printf "  tabulon / floor with flush = %.3f   (no target: the floor that also flushes and renames)\n", tff
  printf "  tabulon / cat   = %.3f   (target at most 3.5, goal 2.5)  %s\n", tc, (tc <= 3.5 ? "met" : "NOT MET")
  printf "  tabulon on a terminal / tabulon with its log = %.3f   (no target: every update drawn)\n", ttl
  printf "  peak resident %s (target at most 4096, within 10%%)  %s\n", pl,
         (hi <= 4096 && hi - lo <= 0.10 * lo ? "met" : "NOT MET")
}'
echo "  every round: tabulon ${program_walls[*]}"
echo "               mawk    ${awk_walls[*]}"
echo "               floor   ${floor_walls[*]}"
echo "               flush   ${flush_walls[*]}"
echo "               cat     ${cat_walls[*]}"
echo "               terminal ${terminal_walls[*]}"
