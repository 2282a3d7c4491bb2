#!/usr/bin/env bash
# Two figures counted in system calls under strace, each with its floor and their ratio:
#   - a save as the window makes it, its backup included (bench/save_calls): the first save of a
#     run and two later ones, the money switch off and on. The floor of a first save is the save's
#     own calls (SaveState alone) plus those of the fewest POSIX calls that make the same backup
#     (bench/reference_backup); of a later save, the save's own.
#   - idle for a fixed window of 10 s, the shipped program with a copy of the demo state on its
#     command line (loaded and watched), against a bare window with a focused QLineEdit
#     (bench/idle_floor): as it starts, offscreen and on Xvfb, and on Xvfb with a text box focused.
# Run at the end of scripts/bench.sh; on its own:
#   bench/save-and-idle.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh bench
source scripts/lib/virtual-display.sh

cmake --preset release >/dev/null
cmake --build --preset release --target save_calls reference_backup idle_floor varnok-editor \
  >/dev/null
bin=build/release/bench
editor=build/release/app/varnok-editor
out=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$out"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
# The programs' own runtime and data folders, so nothing of the player's is read or written.
export XDG_RUNTIME_DIR="$out/runtime" XDG_DATA_HOME="$out/data"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# ---- The save with its backup ----
# Every call of the marking thread between a figure's two marks: "figure count allocator list",
# where allocator counts the calls that only get or give back memory (mmap, munmap, brk).
marked_calls() {
  awk '
    match($0, /\/varnok-bench-mark\/[a-z_]+\/(begin|end)/) {
      split(substr($0, RSTART, RLENGTH), part, "/")
      if (part[4] == "begin") { figure = part[3]; pid = $1; calls[figure] = 0; memory[figure] = 0
                                order[n++] = figure }
      else figure = ""
      next
    }
    figure != "" && $1 == pid && $2 !~ /^(\+\+\+|---)/ {
      calls[figure]++
      name = $2; sub(/\(.*/, "", name); list[figure] = list[figure] " " name
      if (name ~ /^(mmap|munmap|brk)$/) memory[figure]++
    }
    END { for (i = 0; i < n; i++) print order[i], calls[order[i]], memory[order[i]], list[order[i]] }
  ' "$1"
}
# Each run of its own, so that each first save is the first of a program's run.
strace -f -o "$out/save.strace" "$bin/save_calls" samples/demo.gs0 >/dev/null 2>&1
strace -f -o "$out/save-money.strace" "$bin/save_calls" samples/demo.gs0 money >/dev/null 2>&1
strace -f -o "$out/reference.strace" "$bin/reference_backup" samples/demo.gs0 \
  "$out/reference-backups" >/dev/null 2>&1
for trace in save save-money reference; do marked_calls "$out/$trace.strace"; done | awk '
  {
    figure = $1; calls[figure] = $2; memory[figure] = $3; order[n++] = figure
    $1 = $2 = $3 = ""; list[figure] = $0
  }
  function floorOf(figure,    own) {
    own = figure ~ /_money$/ ? "save_state_money" : "save_state"
    return figure ~ /^first_save/ ? own "+reference_backup" : own
  }
  function sum(names, table,    part, k, total) {
    split(names, part, "+"); total = 0
    for (k in part) total += table[part[k]]
    return total
  }
  END {
    printf "\n%-58s %7s %7s %7s   %s\n", "save with backup: system calls", "editor", "floor",
           "ratio", "(without mmap/munmap/brk: editor floor ratio)"
    for (i = 0; i < n; i++) {
      figure = order[i]
      if (figure !~ /^(first|second|third)_save/) continue
      f = floorOf(figure)
      all = sum(f, calls); files = all - sum(f, memory)
      printf "%-58s %7d %7d %7.2f   %7d %7d %7.2f\n", figure " (floor " f ")", calls[figure], all,
             calls[figure] / all, calls[figure] - memory[figure], files,
             (calls[figure] - memory[figure]) / files
    }
    print "(watch_after_save: what follows a save once the event loop runs, the watch looking at the"
    print " file after its settle time; not part of the save)"
    printf "\n%-24s %5s  %s\n", "calls of each", "count", "calls"
    for (i = 0; i < n; i++) printf "%-24s %5d %s\n", order[i], calls[order[i]], list[order[i]]
  }'

# ---- Idle with a state loaded and watched ----
# idle_calls NAME FOCUS PROGRAM [ARGUMENTS...]: the program started, left 3 s to settle, then every
# call of all its threads over 10 s: "calls waits", where waits counts the returns from a wait
# (poll and its kin, futex, sleeps): the program's wakeups. FOCUS "box": once settled, Tab takes
# the focus from the tab strip to the page's first box, whose cursor then blinks as the floor's
# does (xdotool, on an X display). The state's folder is watched: nothing is written there.
idle_calls() {
  local name=$1 focus=$2
  shift 2
  "$@" >"$out/$name.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 3
  if [ "$focus" = box ]; then
    local window
    window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n1)
    xdotool windowfocus --sync "$window" key Tab
    sleep 1
  fi
  timeout -s INT 10 strace -f -c -p "$pid" -o "$out/$name.idle" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # A window with no call at all leaves an empty summary.
  awk '$NF ~ /^[a-z_0-9]+$/ && $NF != "syscall" && $NF != "total" {
         calls += $4
         if ($NF ~ /^(poll|ppoll|epoll_wait|epoll_pwait|select|pselect6|futex|nanosleep|clock_nanosleep|restart_syscall)$/)
           waits += $4
       }
       END { printf "%d %d\n", calls, waits }' "$out/$name.idle"
}
# idle_row LABEL DISPLAY FOCUS: the editor, then the floor, on the same display.
idle_row() {
  local label=$1 display=$2 focus=$3 editor_calls editor_waits floor_calls floor_waits
  idle_calls "editor-$display-$focus" "$focus" "$editor" "$out/state/demo.gs0" \
    >"$out/editor.counts"
  idle_calls "floor-$display-$focus" none "$bin/idle_floor" >"$out/floor.counts"
  read -r editor_calls editor_waits <"$out/editor.counts"
  read -r floor_calls floor_waits <"$out/floor.counts"
  awk -v label="$label" -v ec="$editor_calls" -v fc="$floor_calls" -v ew="$editor_waits" \
      -v fw="$floor_waits" 'function ratio(a, b) { return b ? sprintf("%7.2f", a / b) : "      -" }
    BEGIN { printf "%-40s %8d %8d %s %8d %8d %s\n", label, ec, fc, ratio(ec, fc), ew, fw,
            ratio(ew, fw) }'
}
mkdir "$out/state"
cp samples/demo.gs0 "$out/state/demo.gs0"
printf '\n%-40s %8s %8s %7s %8s %8s %7s\n' "idle over 10 s, state loaded and watched" \
  "calls" "floor" "ratio" "wakes" "floor" "ratio"
idle_row "as started (tab strip focused), offscreen" offscreen none
if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
  # A display of its own: Xvfb names the first free one.
  started=0
  start_virtual_display "$out" && started=1
  pids+=("$virtual_display_pid")
  ((started)) || { cat "$out/xvfb.log" >&2; exit 1; }
  export QT_QPA_PLATFORM=xcb
  idle_row "as started (tab strip focused), Xvfb" xvfb none
  idle_row "a text box focused, Xvfb" xvfb box
fi
