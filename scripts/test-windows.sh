#!/usr/bin/env bash
# Builds the editor for Windows (scripts/build-windows.sh: Qt from cache, the program, the zip
# and its import check), then runs the core tests and the window tests as Windows programs under
# Wine, once at the default code page (1252) and once at the Cyrillic code page 1251, and the
# installer's round trip (scripts/check-windows-installer.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh

source scripts/cyrillic-locale.sh
cyrillic_locales

cd build/windows
# The tests' Wine server lingers after the last test; end it with the run.
tests_prefix=$PWD/wine
trap 'WINEPREFIX=$tests_prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null || true' EXIT
# One test alone first, at each code page, under a server of its own: the prefix is made and its
# Wine server up before a dozen tests at once ask for them (a test started while the server was
# still coming up failed now and then, at once and with no output). The full run repeats it.
warm_up() {
  WINEPREFIX=$tests_prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k \
    2>/dev/null || true
  ctest -I 1,1 >/dev/null 2>&1 || true
}
echo "Windows tests at the default code page"
LC_ALL=C.UTF-8 warm_up
LC_ALL=C.UTF-8 ctest --output-on-failure -j "$(nproc)"
echo "Windows tests at code page 1251"
LOCPATH=$cyrillic_locpath LC_ALL=ru_RU.UTF-8 warm_up
LOCPATH=$cyrillic_locpath LC_ALL=ru_RU.UTF-8 ctest --output-on-failure -j "$(nproc)"
cd ../..
scripts/check-windows-installer.sh
