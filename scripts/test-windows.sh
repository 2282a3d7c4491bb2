#!/usr/bin/env bash
# Builds the editor for Windows (scripts/build-windows.sh: Qt from cache, the program, the zip
# and its import check), then runs the core tests and the window tests as Windows programs under
# Wine, once at the default code page (1252) and once at the Cyrillic code page 1251, and the
# installer's round trip (scripts/check-windows-installer.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh

# Wine takes the Windows code page from LC_ALL and the encoding of Unix file names from the C
# library's locale, so the Cyrillic run needs ru_RU.UTF-8 compiled; it goes into the cache, not
# into the system's locales.
locales=${XDG_CACHE_HOME:-$HOME/.cache}/varnok-editor/locale
if [ ! -d "$locales/ru_RU.UTF-8" ]; then
  mkdir -p "$locales"
  localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8"
fi

cd build/windows
# The tests' Wine server lingers after the last test; end it with the run.
tests_prefix=$PWD/wine
trap 'WINEPREFIX=$tests_prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null || true' EXIT
echo "Windows tests at the default code page"
LC_ALL=C.UTF-8 ctest --output-on-failure -j "$(nproc)"
echo "Windows tests at code page 1251"
LOCPATH=$locales LC_ALL=ru_RU.UTF-8 ctest --output-on-failure -j "$(nproc)"
cd ../..
scripts/check-windows-installer.sh
