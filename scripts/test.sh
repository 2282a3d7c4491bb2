#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UBSan with warnings as errors and runs every test,
# the short fuzzing runs included.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh test

cmake --preset sanitize
cmake --build --preset sanitize
# Every test removes the files it made: the tests get a temporary folder of their own, which must
# be empty again afterwards, but for Qt's runtime folder (made when XDG_RUNTIME_DIR is unset).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset sanitize -j "$(nproc)"
left=$(find "$scratch" -mindepth 1 -maxdepth 1 ! -name 'runtime-*')
[ -z "$left" ] || { printf "The tests left behind in the temporary folder:\n%s\n" "$left" >&2; exit 1; }
