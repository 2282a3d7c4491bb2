#!/usr/bin/env bash
# Start to first expose, in instructions under callgrind, and the peak memory at that moment from
# runs outside valgrind, for four programs built from bench/, each ending at its first expose:
#   - a bare main window with the editor's menu bar: the anchor every ratio is taken against;
#   - the editor's page made of Qt's stock widgets alone, without and with a stock 30-tab bar:
#     what the page's widget kinds cost with nothing of the editor's own, its floor;
#   - the editor, as app/ starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh bench

cmake --preset release >/dev/null
cmake --build --preset release --target start_editor start_bare start_bare_page
export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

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
