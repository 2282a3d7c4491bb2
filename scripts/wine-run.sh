#!/usr/bin/env bash
# Runs a Windows program of the build under Wine; the Windows build uses it as its
# CMAKE_CROSSCOMPILING_EMULATOR, so ctest and the build's own steps run Windows programs with it.
#
#   scripts/wine-run.sh --prefix DIR [--path DIR]... PROGRAM [ARG]...
#
# DIR is the Wine prefix, made on first use (no window, no Mono or Gecko download); each --path
# folder goes on the program's PATH, for the Qt and MinGW DLLs.
# Wine passes no QT_* variable of the Unix environment on to Windows programs, only its
# WINEQT_* form, so each QT_* variable is handed over that way (a folder in QT_QPA_FONTDIR as a
# Windows path). Qt Test writes to the Windows debugger unless told otherwise, so its output is
# sent to stderr. The code page follows LC_ALL, as Wine takes it from there:
# LC_ALL=ru_RU.UTF-8 runs the program at code page 1251.
set -euo pipefail

prefix=
paths=()
while (($#)); do
  case $1 in
    --prefix) prefix=$2; shift 2 ;;
    --path) paths+=("$2"); shift 2 ;;
    *) break ;;
  esac
done
if [ -z "$prefix" ] || ! (($#)); then
  echo "usage: $0 --prefix DIR [--path DIR]... PROGRAM [ARG]..." >&2
  exit 2
fi

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "wine64 is not installed" >&2; exit 1; }

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=$(dirname "$wine")/wineserver
mkdir -p "$prefix"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Tests run in parallel: the first one makes the prefix, the others wait for it.
exec 9>"$prefix.lock"
flock 9
# One server for the prefix that lingers a minute after its last program: with Wine's default of
# three seconds, a test starting just as the server of the one before goes away cannot connect.
# The prefix's background programs start with the server and live as long; they are started here
# with their output going nowhere, or they would hold this program's pipes open for that minute.
server_started=0
"$wineserver" -p60 </dev/null >/dev/null 2>&1 && server_started=1
if [ ! -f "$prefix/.varnok-ready" ]; then
  DISPLAY="" "$wine" wineboot --init </dev/null >/dev/null 2>&1 || true
  # Debian's Wine has neither Arial nor Courier New, which the editor asks for by name.
  cat >"$prefix.fonts.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Courier New"="Liberation Mono"
REG
  DISPLAY="" "$wine" regedit /S "$(windows_path "$prefix.fonts.reg")" </dev/null >/dev/null 2>&1
  # Qt's offscreen platform on Windows reads the fonts of one folder and, finding no Arial, takes
  # whatever comes first: a folder holding only Liberation Sans makes that the Arial stand-in.
  mkdir -p "$prefix/fonts"
  ln -sf /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf "$prefix/fonts/"
  touch "$prefix/.varnok-ready"
elif ((server_started)); then
  DISPLAY="" "$wine" wineboot </dev/null >/dev/null 2>&1 || true
fi
flock -u 9

path_entries=()
for p in "${paths[@]+"${paths[@]}"}"; do path_entries+=("$(windows_path "$p")"); done
WINEPATH=$(IFS=';'; echo "${path_entries[*]+"${path_entries[*]}"}")
export WINEPATH

: "${QT_QPA_FONTDIR:=$prefix/fonts}"
export QT_QPA_FONTDIR QT_FORCE_STDERR_LOGGING=1
while IFS='=' read -r name _; do
  case $name in
    QT_QPA_FONTDIR) export "WINE$name=$(windows_path "$QT_QPA_FONTDIR")" ;;
    QT_*) export "WINE$name=${!name}" ;;
  esac
done < <(env | grep '^QT_')

exec "$wine" "$@"
