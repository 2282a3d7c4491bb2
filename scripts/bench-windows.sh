#!/usr/bin/env bash
# The Windows figures, each with its floor and their ratio:
#  - the zip's size against the zip of a bare main window with the editor's menu bar, built with
#    the same toolchain and Qt and packed by the same rules (bench/windows/floor/);
#  - the start under Wine to the window's first painted frame, against a bare window with nothing
#    in it (bench/start_bare_window.cpp), with the bare main window with the editor's menu bar
#    (bench/start_bare.cpp) between them: built for Windows as the editor is (bench/windows/),
#    all run from the editor's unpacked zip, so with the same DLLs, on a virtual X display with
#    the Wine server kept running, in rounds whose order rotates. Each start is timed twice: by
#    the clock here, from the launch of wine to the program's end at its first frame, and by the
#    program itself, from the moment Windows made its process (start_ms: without the launcher's
#    own start, which is most of the first clock and none of the program's doing).
# The editor's zip is the one scripts/build-windows.sh makes (it runs first, and builds only what
# changed); the bench programs are built with the options that build was configured with.
#
#   scripts/bench-windows.sh [ROUNDS]    ROUNDS of starts of the three, 20 unless given
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/virtual-display.sh
repo=$PWD
rounds=${1:-20}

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
cmake --build "$bench/programs" --parallel "$jobs" --target start_editor start_bare start_bare_window \
  >/dev/null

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
programs=(start_bare_window start_bare start_editor)
for program in "${programs[@]}"; do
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
# start PROGRAM: "wall_ms start_ms", from its launch to its end at its first painted frame by the
# clock here, and from its process's making by its own.
start() {
  local began=$EPOCHREALTIME
  timeout 60 "$wine" "$folder/$1.exe" </dev/null >/dev/null 2>"$work/$1.err" ||
    { echo "$1.exe did not reach its first expose" >&2; return 1; }
  local ended=$EPOCHREALTIME
  echo "$(((${ended/./} - ${began/./}) / 1000)) $(awk '$1 == "start_ms" {print $2}' "$work/$1.err")"
}
for _ in 1 2 3; do for program in "${programs[@]}"; do start "$program" >/dev/null; done; done
# Each round starts the three in an order rotated by one from the round before.
for ((i = 0; i < rounds; i++)); do
  for ((k = 0; k < 3; k++)); do
    program=${programs[$(((i + k) % 3))]}
    echo "$program $(start "$program")" >>"$work/starts"
  done
done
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
awk -v rounds="$rounds" '
  function median(list,    n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { wall[$1] = wall[$1] " " $2; own[$1] = own[$1] " " $3 }
  END {
    e = "start_editor"; f = "start_bare_window"; m = "start_bare"
    printf "%-40s %12.0f %12.0f %7.3f\n", "start under Wine, wall ms (median of " rounds ")",
           median(wall[e]), median(wall[f]), median(wall[e]) / median(wall[f])
    printf "%-40s %12.1f %12.1f %7.3f\n", "  the same from the process made (ms)", median(own[e]),
           median(own[f]), median(own[e]) / median(own[f])
    printf "%-40s %12.1f %12.1f %7.3f\n", "  bare main window with the menu bar", median(own[m]),
           median(own[f]), median(own[m]) / median(own[f])
    printf "%-40s %12.0f %12.0f %7.3f\n", "  the same, wall ms", median(wall[m]), median(wall[f]),
           median(wall[m]) / median(wall[f])
    print "(start floor: a bare window with nothing in it, from the same folder and DLLs)"
  }' "$work/starts"
