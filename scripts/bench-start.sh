#!/usr/bin/env bash
# Start to first expose, in instructions under callgrind, for the editor and for a bare main
# window with the same menu bar (both built from bench/, both ending at their first expose), and
# the peak memory of each at that moment from a run outside valgrind. Prints the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh bench

cmake --preset release >/dev/null
cmake --build --preset release --target start_editor start_bare
export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$out/$1.cg" "build/release/bench/$1" \
    2>"$out/$1.log" >/dev/null
  awk '/^totals:/ {print $2}' "$out/$1.cg"
}
# The smallest of a few runs: the peak is what the program needs, not what the machine did.
peak() {
  local best=
  for _ in 1 2 3 4 5; do
    local kib
    kib=$("build/release/bench/$1" 2>&1 >/dev/null | awk '/^peak_rss_kib/ {print $2}')
    if [ -z "$best" ] || [ "$kib" -lt "$best" ]; then best=$kib; fi
  done
  echo "$best"
}

editor=$(instructions start_editor)
bare=$(instructions start_bare)
editor_kib=$(peak start_editor)
bare_kib=$(peak start_bare)
awk -v e="$editor" -v b="$bare" -v ek="$editor_kib" -v bk="$bare_kib" 'BEGIN {
  printf "%-32s %12s %12s %7s\n", "start to first expose", "editor", "bare", "ratio"
  printf "%-32s %12.1f %12.1f %7.2f\n", "instructions (M)", e / 1e6, b / 1e6, e / b
  printf "%-32s %12.1f %12.1f %7.2f\n", "peak memory (MiB)", ek / 1024, bk / 1024, ek / bk
}'
