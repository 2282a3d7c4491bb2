#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UBSan with warnings as errors and runs every test,
# the short fuzzing runs included.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh test

cmake --preset sanitize
cmake --build --preset sanitize
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset sanitize -j "$(nproc)"
