#!/usr/bin/env bash
# Builds the release preset with the benchmarks and runs them: first the wall-time pairs of
# Google Benchmark (each figure with its floor and their ratio), then the same figures in
# instructions under callgrind, which do not depend on how busy the machine is, and the system
# calls of a load and of a save under strace; then the saves with their backups, idle, the follow
# of an outside write, File, Load's dialog and the start (bench/save-and-idle.sh,
# scripts/bench-dialog.sh, scripts/bench-start.sh); last the Windows figures
# (scripts/bench-windows.sh).
#   scripts/bench.sh [Google Benchmark flags, e.g. --benchmark_filter=tab_switch]
#   scripts/bench.sh --instructions [FILTER]  only the counts (instructions, system calls) and the
#                                             rows with no other measure than time (the follow,
#                                             the dialog's and the start's milliseconds on Xvfb),
#                                             no Windows; with a filter, only the rows whose name
#                                             holds it:
#     in process, under callgrind: tab_switch_setters, tab_switch_repaint, tab_switch_row_repaint,
#       setters_vs_widgets, repaint_vs_widgets, row_repaint_vs_widgets, key_in_box,
#       load_show_repaint, load_state, save_state, decode_block, encode_block, decode_rzip_1mb,
#       encode_rzip_1mb, load_rastate_1mb, save_rastate_1mb, load_rzip_1mb, save_rzip_1mb
#     load_save_calls (strace); save_with_backup, first_save_ever, large_save, idle
#     (bench/save-and-idle.sh); follow; dialog; start_offscreen, start_xvfb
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
wanted() { [[ $1 == *"$filter"* ]]; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The figures in process, under callgrind, each with its floor; none when the filter names another
# row.
# Each also counts the system calls made while it runs (--collect-systime): a fill that Qt hands
# to its pool of threads shows there, as the wakeups of the pool's threads.
valgrind --tool=callgrind --collect-atstart=no --collect-systime=nsec \
  --callgrind-out-file="$out/cg.out" "$bench" --instructions "$filter" >"$out/stdout" \
  2>"$out/valgrind.log"
repetitions=$(awk '/^repetitions/ {print $2}' "$out/stdout")

# One dump per figure and one per floor; each holds the instructions and system calls of all
# repetitions.
dumps=("$out"/cg.out.*)
if [ -e "${dumps[0]}" ]; then
  for dump in $(printf '%s\n' "${dumps[@]}" | sort -V); do
    awk '/^desc: Trigger: Client Request:/ {name = $5} /^totals:/ {total = $2; calls = $3}
         END {if (name != "") print name, total, calls}' "$dump"
  done | awk -v reps="$repetitions" '
    {count[$1] = $2 / reps; calls[$1] = $3 / reps; if ($1 !~ /\.floor$/) order[n++] = $1}
    END {
      printf "\n%-24s %14s %14s %7s %8s %8s\n", "instructions per run", "editor", "floor", "ratio",
             "calls", "floor"
      for (i = 0; i < n; i++) {
        name = order[i]; floor = name ".floor"
        if (floor in count)
          printf "%-24s %14.0f %14.0f %7.2f %8.1f %8.1f\n", name, count[name], count[floor],
                 count[name] / count[floor], calls[name], calls[floor]
        else
          printf "%-24s %14.0f %14s %7s %8.1f %8s\n", name, count[name], "-", "-", calls[name], "-"
      }
      print "(calls: the system calls of all threads while the figure runs, per run)"
    }'
fi

# The system calls of one load and of one save each way of the money switch, through the real
# file layer: every call of the editor's thread between a figure's two marks.
if wanted load_save_calls; then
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
fi

# The saves with their backups, the save of a large state, and idle with a state loaded and
# watched, each against its floor.
bench/save-and-idle.sh "$filter"
# The follow of an outside write of the state to the repainted page, against a stock watcher
# that waits the same settle time.
if wanted follow; then
  "$bench" --follow 2>/dev/null | awk '$1 == "follow_ms" {
    printf "\n%-44s %9s %9s %7s\n", "follow of an outside write (ms, median of " $5 ")", "editor",
           "floor", "ratio"
    printf "%-44s %9.1f %9.1f %7.3f\n", "write of the state to the repainted page", $2, $3, $4
    print "(most of it the settle time a changed state must stay still for, on purpose: 500 ms on a"
    print " coarse timer, which may fire up to 5 % early)"
  }'
fi
# File, Load's dialog, first and second open, against the bare dialog.
if wanted dialog; then scripts/bench-dialog.sh; fi
# The start, to its first expose, against the same page made of stock widgets; offscreen and on
# a virtual X display.
if wanted start_offscreen || wanted start_xvfb; then
  echo
  if wanted start_offscreen && wanted start_xvfb; then scripts/bench-start.sh
  elif wanted start_offscreen; then scripts/bench-start.sh offscreen
  else scripts/bench-start.sh xvfb; fi
fi
# The Windows zip and the start under Wine, each against its floor.
((counts_only)) || scripts/bench-windows.sh
