#!/usr/bin/env bash
# File, Load's dialog from the key press (Ctrl+O) to its first painted frame, the first open of a
# run and the second, for two programs built from bench/:
#   - the editor, as app/ makes it;
#   - a bare main window with the same menu bar making the same call (QFileDialog's
#     getOpenFileName, the same filter, no folder or file before the first choice): the floor.
# Instructions under callgrind on the offscreen platform (collected only between the key press and
# the dialog's first frame), and the wall time on a virtual X display, as the median of several
# runs; the two programs alternate. Both run in the same folder with fresh Qt settings.
#   scripts/bench-dialog.sh [runs of each program under callgrind, 5 unless given]
#                           [runs of each program on the X display, 21 unless given]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh bench
source scripts/lib/virtual-display.sh

counted_runs=${1:-5}
timed_runs=${2:-21}
cmake --preset release >/dev/null
cmake --build --preset release --target open_dialog_editor open_dialog_bare
bin=$PWD/build/release/bench
out=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$out"
}
trap cleanup EXIT

# The folder both dialogs open on, and a runtime folder Qt does not complain about.
mkdir -p "$out/folder" "$out/runtime"
chmod 700 "$out/runtime"
cp samples/demo.gs0 "$out/folder/"
export XDG_RUNTIME_DIR=$out/runtime

# run NAME PROGRAM [WRAPPER...]: one run with both opens, in the folder, with new settings (the
# dialog keeps its history and sidebar there); prints the program's "openN_ms ms class" lines.
run() {
  local name=$1 program=$2
  shift 2
  local settings
  settings=$(mktemp -d "$out/settings.XXXXXX")
  (cd "$out/folder" && XDG_CONFIG_HOME=$settings "$@" "$bin/$program" --second \
    2>"$out/$name.log") || { cat "$out/$name.log" >&2; return 1; }
}
# Every open must have brought up the file dialog itself, not a message.
check_dialogs() {
  awk '/^open[12]_ms/ && $3 != "QFileDialog" {print "not the file dialog: " $0; bad = 1}
       END {exit bad}' "$@" >&2
}

# Instructions: the dialog lists the folder in a thread of its own, and whether the listing's
# first results come in before the first frame is a race that either program may lose; the fewest
# of a few runs is the frame without them, for both. Each run writes a dump per open (.1 the
# first, .2 the second).
for i in $(seq "$counted_runs"); do
  for program in open_dialog_editor open_dialog_bare; do
    QT_QPA_PLATFORM=offscreen run "$program.cg$i" "$program" \
      valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$program.cg$i" \
      >>"$out/$program.cg.stdout"
  done
done
for program in open_dialog_editor open_dialog_bare; do check_dialogs "$out/$program.cg.stdout"; done
instructions() {
  cat "$out/$1".cg*."$2" | awk '/^totals:/ && (fewest == "" || $2 < fewest) {fewest = $2}
                                 END {print fewest}'
}

# Wall time: a virtual X display of its own, no window manager.
start_virtual_display "$out" || { cat "$out/xvfb.log" >&2; exit 1; }
xvfb_pid=$virtual_display_pid
for i in $(seq "$timed_runs"); do
  for program in open_dialog_editor open_dialog_bare; do
    QT_QPA_PLATFORM=xcb run "$program.x$i" "$program" >>"$out/$program.ms"
  done
done
for program in open_dialog_editor open_dialog_bare; do check_dialogs "$out/$program.ms"; done
median() {
  awk -v open="open$2_ms" '$1 == open {print $2}' "$out/$1.ms" | sort -n |
    awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

{
  for open in 1 2; do
    editor=$(instructions open_dialog_editor "$open")
    floor=$(instructions open_dialog_bare "$open")
    echo "instructions (M), open $open (fewest of $counted_runs)|$editor|$floor|1000000"
  done
  for open in 1 2; do
    editor=$(median open_dialog_editor "$open")
    floor=$(median open_dialog_bare "$open")
    echo "Xvfb ms, open $open (median of $timed_runs)|$editor|$floor|1"
  done
} | awk -F'|' '
  BEGIN {
    printf "\n%-40s %10s %10s %7s\n", "File, Load: key press to dialog frame", "editor", "floor",
           "ratio"
  }
  { printf "%-40s %10.2f %10.2f %7.3f\n", $1, $2 / $4, $3 / $4, $2 / $3 }'
