#!/usr/bin/env bash
# Listens to the editor in the Orca screen reader: loads a copy of samples/demo.gs0, moves with
# Tab to the Class list and presses Down and Up, does the same in Item 1 and Magic 1, saves with
# Ctrl+S twice, and prints what Orca spoke; it fails when Orca did not say what a step should
# bring (the new entry, "Saved demo.gs0") or the state was not written. Everything runs apart
# from the user's desktop: a D-Bus session and an AT-SPI bus of its own, a virtual X display, and
# a speech-dispatcher whose voice writes each utterance into a file (without a speech server Orca
# stalls after its first words).
#   scripts/listen-orca.sh            prints what was spoken
#   scripts/listen-orca.sh FOLDER     also keeps Orca's debug log, the spoken lines and the
#                                     state in FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != --in-session ]; then
  source "$root/scripts/setup.sh" orca
  (cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release --target varnok-editor >/dev/null)
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  if [ -n "${1:-}" ]; then
    mkdir -p "$1"
    keep=$(cd "$1" && pwd)
  else
    keep=
  fi
  status=0
  dbus-run-session -- "$0" --in-session "$work" "$root/build/release/app/varnok-editor" \
    2>"$work/session.log" || status=$?
  # The session's own complaints (D-Bus's file limit, services starting) only matter on failure.
  [ "$status" = 0 ] || cat "$work/session.log" >&2
  if [ -n "$keep" ]; then
    cp "$work/orca-debug.txt" "$work/spoken.txt" "$work/demo.gs0" "$keep/"
  fi
  exit "$status"
fi

work=$2
editor=$3
source "$root/scripts/lib/virtual-display.sh"

pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT

# A home of its own: Orca's settings and speech-dispatcher's socket must not be the user's.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config
export XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

start_virtual_display "$work"
pids+=("$virtual_display_pid")

# The voice: one line of the file per utterance.
spoken=$work/spoken.txt
: >"$spoken"
speechd=$XDG_CONFIG_HOME/speech-dispatcher
mkdir -p "$speechd/modules"
cat >"$speechd/speechd.conf" <<EOF
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
DefaultLanguage "en"
LogLevel 1
AudioOutputMethod "libao"
EOF
# A voice module opens a sound device though it plays nothing: libao's null one.
echo default_driver=null >"$HOME/.libao"
# The module fills in $DATA, quoted.
cat >"$speechd/modules/file.conf" <<EOF
GenericExecuteSynth "echo \\'\$DATA\\' >>$spoken"
AddVoice "en" "MALE1" "file"
GenericLanguage "en" "en" "utf-8"
EOF
speech-dispatcher --run-single --timeout 0 --config-dir "$speechd" \
  --communication-method unix_socket --socket-path default >"$work/speechd.log" 2>&1 &
pids+=("$!")

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=("$!")
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.2
done
dbus-send --session --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
  string:org.a11y.Status string:IsEnabled variant:boolean:true

orca --replace --debug-file="$work/orca-debug.txt" >"$work/orca.log" 2>&1 &
pids+=("$!")
# Orca says it is running once it has started.
for _ in $(seq 100); do
  grep -q 'Screen reader on' "$spoken" && break
  sleep 0.1
done

# The spoken lines since the last step began.
since_step() { tail -n +"$step_start" "$spoken"; }
step_start=1
heard_all=1
# step WHAT HEARD KEY...: presses the keys and waits until Orca has said HEARD (ten seconds at
# most), with the step's name in the transcript before what it brought.
step() {
  begin_step "$1"
  local heard=$2
  shift 2
  xdotool key --delay 150 "$@"
  hear "$heard"
}
begin_step() {
  echo "--- $1" >>"$spoken"
  step_start=$(($(wc -l <"$spoken") + 1))
}
hear() {
  local _
  for _ in $(seq 100); do
    since_step | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "--- (Orca did not say \"$1\")" >>"$spoken"
  heard_all=0
}

cp "$root/samples/demo.gs0" "$work/demo.gs0"
begin_step 'the window opens'
"$editor" "$work/demo.gs0" >"$work/editor.log" 2>&1 &
pids+=("$!")
window=$(timeout 30 xdotool search --sync --onlyvisible --name 'Varnok' | head -n1)
xdotool windowfocus --sync "$window"
hear 'P.1 page tab'
step 'Tab Tab' 'Class: combo box' Tab Tab
step 'Down' '13-PLDN' Down
step 'Down' '14-PGNT' Down
step 'Up' '13-PLDN' Up
tabs=()
for _ in $(seq 16); do tabs+=(Tab); done
step 'Tab to Item 1' 'Item #1: combo box' "${tabs[@]}"
step 'Down' '64-Great Sword' Down
step 'Tab to Magic 1' 'Magic #1: combo box' Tab Tab Tab Tab
step 'Down' '14-Blast' Down
step 'Ctrl+S' 'Saved demo.gs0' ctrl+s
step 'Ctrl+S again' 'Saved demo.gs0' ctrl+s
if cmp -s "$root/samples/demo.gs0" "$work/demo.gs0"; then
  echo '--- (the state was not written)' >>"$spoken"
  heard_all=0
fi

cat "$spoken"
[ "$heard_all" = 1 ]
