#!/usr/bin/env bash
# Builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

cmake --preset release
cmake --build --preset release
editor=build/release/app/varnok-editor
if [ ! -x "$editor" ]; then
  echo "Built the core; the editor window is not there yet." >&2
  exit 0
fi
exec "$editor"
