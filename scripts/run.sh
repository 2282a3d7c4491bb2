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

# Without a display Qt aborts with a message about platform plugins; say what is wrong instead.
# --help and --version print and need no window.
needs_window=1
for argument in "$@"; do
  case "$argument" in -h | --help | --help-all | -v | --version | --backups | --backups=*) needs_window=0 ;; esac
done
if ((needs_window)) && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
    [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "The editor is built ($editor), but there is no display to show its window on:" >&2
  echo "DISPLAY and WAYLAND_DISPLAY are both unset. Run this from a desktop session." >&2
  exit 1
fi
exec "$editor" "$@"
