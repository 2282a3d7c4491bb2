#!/usr/bin/env bash
# The Windows figures, each with its floor and their ratio:
#  - the zip's size against the zip of a bare main window with the editor's menu bar, built with
#    the same toolchain and Qt and packed by the same rules (bench/windows/floor/);
#  - the start under Wine to the window's first painted frame, against the same bare window:
#    bench/start_editor.cpp and bench/start_bare.cpp built for Windows as the editor is
#    (bench/windows/), both run from the editor's unpacked zip, so with the same DLLs, on a
#    virtual X display with the Wine server kept running, in pairs whose order alternates.
# The editor's zip is the one scripts/build-windows.sh makes (it runs first, and builds only what
# changed); the bench programs are built with the options that build was configured with.
#
#   scripts/bench-windows.sh [PAIRS]     PAIRS of starts, 20 unless given
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/virtual-display.sh
repo=$PWD
pairs=${1:-20}

scripts/build-windows.sh >/dev/null

product=$repo/build/windows
bench=$repo/build/windows-bench
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$product/CMakeCache.txt")
editor_zip=$product/packages/varnok-editor-$version-windows-x64.zip
cached() { sed -n "s/^$1:[A-Z]*=//p" "$product/CMakeCache.txt"; }
same_toolchain=(
  -DCMAKE_TOOLCHAIN_FILE="$(cached CMAKE_TOOLCHAIN_FILE)" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_PREFIX_PATH="$(cached CMAKE_PREFIX_PATH)"
  -DQT_HOST_PATH="$(cached QT_HOST_PATH)"
  -DQT_HOST_PATH_CMAKE_DIR="$(cached QT_HOST_PATH_CMAKE_DIR)"
)
jobs=$(nproc)

# --- The floor zip ----------------------------------------------------------------------------
cmake -G Ninja -S bench/windows/floor -B "$bench/floor" "${same_toolchain[@]}" >/dev/null
cmake --build "$bench/floor" --parallel "$jobs" >/dev/null
cmake --build "$bench/floor" --target package >/dev/null
floor_zip=$bench/floor/packages/bare-main-window-windows-x64.zip

# --- The start programs -----------------------------------------------------------------------
cmake -G Ninja -S . -B "$bench/programs" "${same_toolchain[@]}" \
  -DVARNOK_WERROR="$(cached VARNOK_WERROR)" -DVARNOK_RENDER_ICONS="$(cached VARNOK_RENDER_ICONS)" \
  -DVARNOK_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$bench/programs" --parallel "$jobs" --target start_editor start_bare >/dev/null

work=$(mktemp -d)
prefix=$bench/wine
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
xvfb=
finish() {
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# Both programs beside the editor, in the folder its zip unpacks to, stripped as the zip's are.
unzip -q "$editor_zip" -d "$work"
folder=$(find "$work" -mindepth 1 -maxdepth 1 -type d)
strip=$(sed -n 's/^VARNOK_STRIP:FILEPATH=//p' "$product/CMakeCache.txt")
for program in start_editor start_bare; do
  cp "$bench/programs/bench/windows/$program.exe" "$folder/"
  "$strip" --strip-all "$folder/$program.exe"
done

start_virtual_display "$work" || { echo "Xvfb did not start" >&2; exit 1; }
xvfb=$virtual_display_pid

# The prefix is made once, by scripts/wine-run.sh as the tests' is. Wine's desktop takes the
# display of the program that starts it, and the prefix's own start had none, so that server is
# ended; the next one runs until the end, so every start but the first finds it warm.
scripts/wine-run.sh --prefix "$prefix" cmd /c exit >/dev/null 2>&1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
"$wineserver" -p
# start PROGRAM: the milliseconds from its start to its end at its first painted frame.
start() {
  local began=$EPOCHREALTIME
  timeout 60 "$wine" "$folder/$1.exe" </dev/null >/dev/null 2>&1 ||
    { echo "$1.exe did not reach its first expose" >&2; return 1; }
  local ended=$EPOCHREALTIME
  echo $(((${ended/./} - ${began/./}) / 1000))
}
for _ in 1 2 3; do start start_bare >/dev/null; start start_editor >/dev/null; done
editor_ms=()
floor_ms=()
for ((i = 0; i < pairs; i++)); do
  if ((i % 2)); then
    floor=$(start start_bare)
    editor=$(start start_editor)
  else
    editor=$(start start_editor)
    floor=$(start start_bare)
  fi
  editor_ms+=("$editor")
  floor_ms+=("$floor")
done
median() {
  printf '%s\n' "$@" | sort -n |
    awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# --- The figures ------------------------------------------------------------------------------
editor_bytes=$(stat -c %s "$editor_zip")
floor_bytes=$(stat -c %s "$floor_zip")
# Each file of a zip with its compressed size, named within the package's folder.
entries() {
  unzip -v "$1" |
    awk '$2 ~ /^(Defl|Stored)/ && $8 !~ /\/$/ {sub(/^[^\/]*\//, "", $8); print $8, $3}' | sort
}
# The files only one zip holds, then those both hold: the same DLLs, which differ only in the
# time the strip stamped into them.
echo
printf '%-40s %12s %12s\n' "zip entries, compressed bytes" "editor" "floor"
join -a1 -a2 -e - -o 0,1.2,2.2 <(entries "$editor_zip") <(entries "$floor_zip") | awk '
  $2 == "-" || $3 == "-" {printf "  %-38s %12s %12s\n", $1, $2, $3; next}
  {n++; e += $2; f += $3}
  END {printf "  %-38s %12d %12d\n", "the " n " files both hold", e, f}'
echo
printf '%-40s %12s %12s %7s\n' "Windows figure" "editor" "floor" "ratio"
awk -v e="$editor_bytes" -v f="$floor_bytes" \
  'BEGIN {printf "%-40s %12.2f %12.2f %7.3f\n", "zip (MiB)", e / 1048576, f / 1048576, e / f}'
awk -v e="$(median "${editor_ms[@]}")" -v f="$(median "${floor_ms[@]}")" -v n="$pairs" 'BEGIN {
  printf "%-40s %12.0f %12.0f %7.3f\n", "start under Wine, ms (median of " n ")", e, f, e / f
}'
