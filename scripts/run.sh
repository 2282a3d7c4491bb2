#!/usr/bin/env bash
# Builds the editor and starts it; the arguments go on to the editor:
#   scripts/run.sh                  the window, nothing loaded
#   scripts/run.sh my-copy.gs0      the window with that state loaded
# Relative paths are taken from the folder the script is started in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/setup.sh" run

(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release)
editor=$root/build/release/app/varnok-editor

# Without a display to show the window on, the editor itself says so and ends with status 1.
exec "$editor" "$@"
