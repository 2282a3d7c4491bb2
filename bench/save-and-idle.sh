#!/usr/bin/env bash
# Figures counted in system calls under strace, each with its floor and their ratio; FILTER runs
# only the rows whose name holds it:
#   - save_with_backup: a save as the window makes it, its backup included (bench/save_calls):
#     the first save of a run and two later ones, the money switch off and on. The floor of a
#     first save is the save's own calls (SaveState alone) plus those of the fewest POSIX calls
#     that make the same backup (bench/reference_backup); of a later save, the save's own.
#   - first_save_ever: the same first save when the editor has never made a backup: a fresh HOME
#     with no data folder, which the save makes (.local/share/varnok-editor/backups); the floor
#     makes the same folders with one mkdir each.
#   - large_save: the load, the saves and the watch after them for a 64 MiB state (the demo with
#     zeros after it, a Genecyst-layout state as long as the largest a backup is made of), in
#     calls and in bytes read and written, against the same figures of the 140 KB demo; and the
#     resident memory after its load, saves and watch against the 140 KB one's.
#   - idle: idle for a fixed window of 10 s, the shipped program with a copy of the demo state on
#     its command line (loaded and watched), against a bare window with a focused QLineEdit
#     (bench/idle_floor): as it starts, offscreen and on Xvfb, and on Xvfb with a text box
#     focused.
# Run at the end of scripts/bench.sh; on its own:
#   bench/save-and-idle.sh [FILTER]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh bench
source scripts/lib/virtual-display.sh
filter=${1:-}
wanted() { [[ $1 == *"$filter"* ]]; }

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
# Every call of the marking thread between a figure's two marks, each figure's name after
# PREFIX: "figure count allocator read written copied list", where allocator counts the calls
# that only get or give back memory (mmap, munmap, brk), read and written the bytes that the
# calls returned as read or written, and copied those that the kernel copied from file to file
# (copy_file_range, sendfile, splice).
marked_calls() {
  awk -v prefix="$2" '
    match($0, /\/varnok-bench-mark\/[a-z_]+\/(begin|end)/) {
      split(substr($0, RSTART, RLENGTH), part, "/")
      if (part[4] == "begin") {
        figure = prefix part[3]; pid = $1; order[n++] = figure
        calls[figure] = memory[figure] = read[figure] = written[figure] = copied[figure] = 0
      } else figure = ""
      next
    }
    figure != "" && $1 == pid && $2 !~ /^(\+\+\+|---)/ {
      # A call another thread interrupted shows as two lines, the second "<... name resumed>".
      if ($2 == "<...") name = $3
      else {
        name = $2; sub(/\(.*/, "", name)
        calls[figure]++; list[figure] = list[figure] " " name
        if (name ~ /^(mmap|munmap|brk)$/) memory[figure]++
      }
      if ($0 ~ /<unfinished \.\.\.>$/ || !match($0, / = [0-9]+( .*)?$/)) next
      bytes = substr($0, RSTART + 3) + 0
      if (name ~ /^(read|pread64|readv|preadv|preadv2)$/) read[figure] += bytes
      else if (name ~ /^(write|pwrite64|writev|pwritev|pwritev2)$/) written[figure] += bytes
      else if (name ~ /^(copy_file_range|sendfile|splice)$/) copied[figure] += bytes
    }
    END {
      for (i = 0; i < n; i++) {
        f = order[i]
        print f, calls[f], memory[f], read[f], written[f], copied[f], list[f]
      }
    }
  ' "$1"
}
saves=$out/saves
mkdir "$saves"
# Each run of its own, so that each first save is the first of a program's run.
if wanted save_with_backup || wanted large_save; then
  strace -f -o "$out/save.strace" "$bin/save_calls" samples/demo.gs0 >/dev/null 2>&1
  marked_calls "$out/save.strace" "" >>"$saves/figures"
fi
if wanted save_with_backup; then
  strace -f -o "$out/save-money.strace" "$bin/save_calls" samples/demo.gs0 money >/dev/null 2>&1
  strace -f -o "$out/reference.strace" "$bin/reference_backup" samples/demo.gs0 \
    "$out/reference-backups" >/dev/null 2>&1
  for trace in save-money reference; do marked_calls "$out/$trace.strace" ""; done \
    >>"$saves/figures"
fi
if wanted first_save_ever; then
  mkdir "$out/home-ever" "$out/home-reference"
  (export HOME=$out/home-ever && unset XDG_DATA_HOME &&
    strace -f -o "$out/ever.strace" "$bin/save_calls" samples/demo.gs0 own-backups \
      >/dev/null 2>&1)
  strace -f -o "$out/reference-ever.strace" "$bin/reference_backup" samples/demo.gs0 \
    "$out/home-reference/.local/share/varnok-editor/backups" "$out/home-reference" \
    >/dev/null 2>&1
  marked_calls "$out/ever.strace" ever_ >>"$saves/figures"
  marked_calls "$out/reference-ever.strace" ever_ >>"$saves/figures"
fi
if [ -s "$saves/figures" ] && { wanted save_with_backup || wanted first_save_ever; }; then
  awk -v all="$(wanted save_with_backup && echo 1)" -v ever="$(wanted first_save_ever && echo 1)" '
    {
      figure = $1; calls[figure] = $2; memory[figure] = $3; order[n++] = figure
      $1 = $2 = $3 = $4 = $5 = $6 = ""; list[figure] = $0
    }
    function floorOf(figure,    own) {
      if (figure == "ever_first_save") return "ever_save_state+ever_reference_backup"
      own = figure ~ /_money$/ ? "save_state_money" : "save_state"
      return figure ~ /^first_save/ ? own "+reference_backup" : own
    }
    function sum(names, table,    part, k, total) {
      split(names, part, "+"); total = 0
      for (k in part) total += table[part[k]]
      return total
    }
    function row(figure,    f, all, files) {
      f = floorOf(figure)
      all = sum(f, calls); files = all - sum(f, memory)
      printf "%-66s %7d %7d %7.2f   %7d %7d %7.2f\n", figure " (floor " f ")", calls[figure], all,
             calls[figure] / all, calls[figure] - memory[figure], files,
             (calls[figure] - memory[figure]) / files
    }
    END {
      printf "\n%-66s %7s %7s %7s   %s\n", "save with backup: system calls", "editor", "floor",
             "ratio", "(without mmap/munmap/brk: editor floor ratio)"
      for (i = 0; i < n; i++)
        if ((all && order[i] ~ /^(first|second|third)_save/) || (ever && order[i] == "ever_first_save"))
          row(order[i])
      if (ever)
        print "(ever_first_save: the first save with a fresh HOME, which makes the backup folder)"
      if (all) {
        print "(watch_after_save: what follows a save once the event loop runs, the watch looking at"
        print " the file after its settle time; not part of the save)"
      }
      printf "\n%-24s %5s  %s\n", "calls of each", "count", "calls"
      for (i = 0; i < n; i++)
        if (all || order[i] ~ /^ever_/) printf "%-24s %5d %s\n", order[i], calls[order[i]], list[order[i]]
    }' "$saves/figures"
fi

# ---- The save of a large state ----
# resident KIND STATE: the smallest of three runs outside strace of the memory save_calls prints
# after its load, saves and watch (KIND vm_hwm_kib, the peak; vm_rss_kib, then).
resident() {
  local best='' kib
  for _ in 1 2 3; do
    kib=$("$bin/save_calls" "$2" 2>/dev/null | awk -v kind="$1" '$1 == kind {print $2}')
    if [ -z "$best" ] || [ "$kib" -lt "$best" ]; then best=$kib; fi
  done
  echo "$best"
}
if wanted large_save; then
  large=$out/large.gs0
  cp samples/demo.gs0 "$large"
  truncate -s 64M "$large"
  strace -f -o "$out/large.strace" "$bin/save_calls" "$large" >/dev/null 2>&1
  marked_calls "$out/large.strace" large_ >>"$saves/figures"
  awk '
    { calls[$1] = $2; read[$1] = $4; written[$1] = $5; copied[$1] = $6; if ($1 ~ /^large_/) order[n++] = $1 }
    function ratio(a, b) { return b + 0 ? sprintf("%6.2f", a / b) : "     -" }
    END {
      printf "\n%-26s %6s %6s %6s  %9s %9s %6s  %9s %9s %6s  %9s\n",
             "64 MiB state vs 140 KB", "calls", "140 KB", "ratio", "read KiB", "140 KB", "ratio",
             "wrote KiB", "140 KB", "ratio", "copied KiB"
      for (i = 0; i < n; i++) {
        f = order[i]; small = substr(f, 7)
        if (small == "save_state") continue
        printf "%-26s %6d %6d %s  %9.1f %9.1f %s  %9.1f %9.1f %s  %9.1f\n", f, calls[f], calls[small],
               ratio(calls[f], calls[small]), read[f] / 1024, read[small] / 1024,
               ratio(read[f], read[small]), written[f] / 1024, written[small] / 1024,
               ratio(written[f], written[small]), copied[f] / 1024
      }
      print "(the load, three saves and the watch after them, each the same figure of the 140 KB demo"
      print " as its floor; copied: bytes the kernel copied from file to file)"
    }' "$saves/figures"
  awk -v lh="$(resident vm_hwm_kib "$large")" -v sh="$(resident vm_hwm_kib samples/demo.gs0)" \
      -v lr="$(resident vm_rss_kib "$large")" -v sr="$(resident vm_rss_kib samples/demo.gs0)" 'BEGIN {
    printf "\n%-44s %9s %9s %7s\n", "resident after load, 3 saves, watch (MiB)", "64 MiB", "140 KB",
           "ratio"
    printf "%-44s %9.1f %9.1f %7.2f\n", "now (VmRSS)", lr / 1024, sr / 1024, lr / sr
    printf "%-44s %9.1f %9.1f %7.2f\n", "peak (VmHWM)", lh / 1024, sh / 1024, lh / sh
  }'
fi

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
wanted idle || exit 0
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
