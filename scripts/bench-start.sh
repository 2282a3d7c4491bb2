#!/usr/bin/env bash
# Start to first expose, in instructions under callgrind, and the peak memory at that moment from
# runs outside valgrind, for four programs built from bench/, each ending at its first expose:
#   - a bare main window with the editor's menu bar: the anchor every ratio is taken against;
#   - the editor's page made of Qt's stock widgets alone, without and with a stock 30-tab bar:
#     what the page's widget kinds cost with nothing of the editor's own, its floor;
#   - the editor, as app/ starts it.
# Then the same start on a virtual X display (Xvfb, no window manager) against the page of stock
# widgets under a stock 30-tab bar and under 30 tool buttons, with the threads each program has
# alive 3 s after its start (a program left running with "--stay"), on a screen as it is and
# scaled by 2 (QT_SCALE_FACTOR): Qt's raster engine starts a pool of threads for large fills.
#   scripts/bench-start.sh [FILTER]   FILTER offscreen or xvfb: only those rows; both unless given
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh bench
source scripts/lib/virtual-display.sh
filter=${1:-}

cmake --preset release >/dev/null
cmake --build --preset release --target start_editor start_bare start_bare_page >/dev/null
export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d)
xvfb=
finish() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$out"
}
trap finish EXIT
mkdir -m 700 "$out/runtime"
export XDG_RUNTIME_DIR=$out/runtime

# instructions NAME PROGRAM [ARGUMENTS...]
instructions() {
  local name=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out/$name.cg" "$@" 2>"$out/$name.log" >/dev/null
  awk '/^totals:/ {print $2}' "$out/$name.cg"
}
# The smallest of nine runs: the peak is what the program needs, not what the machine did.
peak() {
  local best=
  for _ in 1 2 3 4 5 6 7 8 9; do
    local kib
    kib=$("$@" 2>&1 >/dev/null | awk '/^peak_rss_kib/ {print $2}')
    if [ -z "$best" ] || [ "$kib" -lt "$best" ]; then best=$kib; fi
  done
  echo "$best"
}

bin=build/release/bench
if [[ offscreen == *"$filter"* ]]; then
rows=(
  "bare main window (anchor)|$bin/start_bare"
  "stock page widgets, no tabs|$bin/start_bare_page --no-tabs"
  "stock page widgets, 30 tabs|$bin/start_bare_page"
  "editor|$bin/start_editor"
)
results=()
for i in "${!rows[@]}"; do
  IFS='|' read -r label command <<<"${rows[$i]}"
  read -ra program <<<"$command"
  results+=("$label|$(instructions "row$i" "${program[@]}")|$(peak "${program[@]}")")
done
printf '%s\n' "${results[@]}" | awk -F'|' '
  BEGIN {
    printf "%-30s %16s %7s %16s %7s\n", "start to first expose", "instructions (M)", "ratio",
           "peak memory (MiB)", "ratio"
  }
  NR == 1 { anchor = $2; anchorKib = $3 }
  NR == 3 { floor = $2; floorKib = $3 }
  NR == 4 { editor = $2; editorKib = $3 }
  { printf "%-30s %16.1f %7.2f %16.2f %7.2f\n", $1, $2 / 1e6, $2 / anchor, $3 / 1024,
           $3 / anchorKib }
  END {
    printf "%-30s %16s %7.3f %16s %7.3f\n", "editor / its floor (30 tabs)", "", editor / floor, "",
           editorKib / floorKib
  }'
fi

# ---- On a virtual X display ----
[[ xvfb == *"$filter"* ]] || exit 0
start_virtual_display "$out" || { echo "Xvfb did not start" >&2; exit 1; }
xvfb=$virtual_display_pid
export QT_QPA_PLATFORM=xcb
# threads SCALE PROGRAM [ARGUMENTS...]: the most threads alive 3 s after the start, of three
# starts, with the screen scaled by SCALE; the names of the threads of the last start go to
# $out/threads.
threads() {
  local scale=$1 most=0 _
  shift
  for _ in 1 2 3; do
    QT_SCALE_FACTOR=$scale "$@" --stay >/dev/null 2>&1 &
    local pid=$!
    sleep 3
    local alive
    alive=$(find "/proc/$pid/task" -mindepth 1 -maxdepth 1 | wc -l)
    ps -T -p "$pid" -o comm= | sort | uniq -c | awk '{$1 = $1; printf "%s; ", $0}' >"$out/threads"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    ((alive > most)) && most=$alive
  done
  echo "$most"
}
xrows=(
  "stock page widgets, 30 tabs|$bin/start_bare_page"
  "stock page, 30 tool buttons|$bin/start_bare_page --tool-buttons"
  "editor|$bin/start_editor"
)
results=()
for i in "${!xrows[@]}"; do
  IFS='|' read -r label command <<<"${xrows[$i]}"
  read -ra program <<<"$command"
  alive=$(threads 1 "${program[@]}")
  scaled=$(threads 2 "${program[@]}")
  names[i]=$(cat "$out/threads")
  results+=("$label|$(instructions "x$i" "${program[@]}")|$alive|$scaled")
done
echo
printf '%s\n' "${results[@]}" | awk -F'|' '
  BEGIN {
    printf "%-30s %16s %7s %7s %7s %7s %7s\n", "start on Xvfb, first expose", "instructions (M)",
           "ratio", "threads", "ratio", "scaled", "ratio"
  }
  NR == 1 { floor = $2; floorThreads = $3; floorScaled = $4 }
  { printf "%-30s %16.1f %7.3f %7d %7.2f %7d %7.2f\n", $1, $2 / 1e6, $2 / floor, $3,
           $3 / floorThreads, $4, $4 / floorScaled }
  END {
    print "(ratios against the stock page with 30 tabs; threads: alive 3 s after the start, the most"
    print " of three starts; scaled: the same with QT_SCALE_FACTOR=2)"
  }'
for i in "${!xrows[@]}"; do
  IFS='|' read -r label _ <<<"${xrows[$i]}"
  printf '  %s, scaled by 2: %s\n' "$label" "${names[i]}"
done
