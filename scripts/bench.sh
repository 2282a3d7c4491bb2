#!/usr/bin/env bash
# Builds the release preset with the benchmarks and runs them: first the wall-time pairs of
# Google Benchmark (each figure with its floor and their ratio), then the same figures in
# instructions under callgrind, which do not depend on how busy the machine is, and the system
# calls of a load and of a save under strace; last the Windows figures (scripts/bench-windows.sh).
#   scripts/bench.sh [Google Benchmark flags, e.g. --benchmark_filter=tab_switch]
#   scripts/bench.sh --instructions [FILTER]  only the instruction and system-call counts; with a
#                                             filter, the instructions of the figures whose name
#                                             holds it
set -euo pipefail
cd "$(dirname "$0")/.."
# The purpose is named: a bare source would hand setup.sh this script's own arguments.
source scripts/setup.sh bench

cmake --preset release >/dev/null
cmake --build --preset release --target varnok_bench
bench=build/release/bench/varnok_bench
export QT_QPA_PLATFORM=offscreen

filter=
counts_only=0
if [ "${1:-}" = --instructions ]; then counts_only=1; filter=${2:-}; else "$bench" "$@"; fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.out" \
  "$bench" --instructions "$filter" >"$out/stdout" 2>"$out/valgrind.log"
repetitions=$(awk '/^repetitions/ {print $2}' "$out/stdout")

# One dump per figure and one per floor; each holds the instructions of all repetitions.
for dump in $(printf '%s\n' "$out"/cg.out.* | sort -V); do
  awk '/^desc: Trigger: Client Request:/ {name = $5} /^totals:/ {total = $2}
       END {if (name != "") print name, total}' "$dump"
done | awk -v reps="$repetitions" '
  {count[$1] = $2 / reps; if ($1 !~ /\.floor$/) order[n++] = $1}
  END {
    printf "\n%-24s %14s %14s %7s\n", "instructions per run", "editor", "floor", "ratio"
    for (i = 0; i < n; i++) {
      name = order[i]; floor = name ".floor"
      if (floor in count)
        printf "%-24s %14.0f %14.0f %7.2f\n", name, count[name], count[floor], count[name] / count[floor]
      else
        printf "%-24s %14.0f %14s %7s\n", name, count[name], "-", "-"
    }
  }'

# The system calls of one load and of one save each way of the money switch, through the real
# file layer: every call of the editor's thread between a figure's two marks.
strace -f -o "$out/strace" "$bench" --system-calls >/dev/null 2>&1
awk '
  match($0, /\/varnok-bench-mark\/[a-z_]+\/(begin|end)/) {
    split(substr($0, RSTART, RLENGTH), part, "/")
    if (part[4] == "begin") { figure = part[3]; pid = $1; calls[figure] = 0; order[n++] = figure }
    else figure = ""
    next
  }
  figure != "" && $1 == pid && $2 !~ /^(\+\+\+|---)/ {
    calls[figure]++
    name = $2; sub(/\(.*/, "", name); list[figure] = list[figure] " " name
  }
  END {
    printf "\n%-24s %14s  %s\n", "system calls", "count", "calls"
    for (i = 0; i < n; i++) printf "%-24s %14d %s\n", order[i], calls[order[i]], list[order[i]]
  }' "$out/strace"

# The save with its backup, and idle with a state loaded and watched, each against its floor.
bench/save-and-idle.sh
# File, Load's dialog, first and second open, against the bare dialog.
scripts/bench-dialog.sh
# The start, to its first expose, against the same page made of stock widgets.
echo
scripts/bench-start.sh
# The Windows zip and the start under Wine, each against its floor.
((counts_only)) || scripts/bench-windows.sh
