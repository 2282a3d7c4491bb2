#!/usr/bin/env bash
# The emulator round trip. A ROM of the project's own (tests/roundtrip/rom.s) fills the party's RAM
# and the money with a pattern, then idles. Each emulator runs it on a virtual X display of its own
# and saves a state; edit_state edits that state through the editor's core (character 1's level,
# and the money with its switch on); the emulator starts again, loads the edited state, runs on
# and saves a new state, which must hold the edit: the ROM never writes RAM again, so only the
# emulator's reading of the edited file can have put it there. Rows: BlastEm in its own format,
# BlastEm with state_format gst (the Genecyst layout), Mednafen (gzip, its default).
#   scripts/roundtrip.sh          prints a table of the rows; fails when one failed
#   scripts/roundtrip.sh FOLDER   also keeps each row's states and the emulators' logs in FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh roundtrip
source scripts/lib/checks.sh
source scripts/lib/virtual-display.sh
export PATH=$PATH:/usr/games

work=$(mktemp -d)
keep=${1:-}
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ -n "$keep" ]; then mkdir -p "$keep" && cp -r "$work"/. "$keep"/; fi
  rm -rf "$work"
}
trap cleanup EXIT

cmake --preset release >/dev/null
cmake --build --preset release --target edit_state >/dev/null
edit_state=$PWD/build/release/tools/edit_state
# The ROM's name is the name each emulator files its states under.
rom=$work/roundtrip.bin
m68k-linux-gnu-as -m68000 tests/roundtrip/rom.s -o "$work/rom.o"
m68k-linux-gnu-ld -Ttext=0 -e start --oformat=binary "$work/rom.o" -o "$rom"

# Record 1's level is byte 11 of the party, (11 * 7 + 3) & 0xFF in the ROM's pattern, and the money
# 12 34 56 78; the edit sets the level and, with the switch on, the money to the game's ceiling.
character=1
level=99
as_the_rom_left_it="level 80 money $((0x12345678))"
as_edited="level $level money 999999"

# Every emulator run ends by itself after this long, whatever it waits for.
emulator_seconds=30
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
start_virtual_display "$work"
xvfb_pid=$virtual_display_pid

# wait_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails
# when SECONDS have passed without.
wait_until() {
  local tries=$(($1 * 10))
  shift
  local _
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
has_file() { compgen -G "$1" >/dev/null; }
ended() {
  local stat
  ! stat=$(ps -o stat= -p "$1" 2>/dev/null) || [[ $stat == Z* ]]
}

# The emulator of the row, started by start_emulator: its timeout's process group, which the
# emulator runs in (BlastEm through script, in a terminal of its own, under script's).
emulator=
start_emulator() {
  local log=$1
  shift
  timeout -k 5 "$emulator_seconds" "$@" </dev/null >"$log" 2>&1 &
  emulator=$!
}
kill_emulator() {
  if [ -n "$emulator" ]; then kill -KILL -- "-$emulator" 2>/dev/null || true; fi
}
# Waits for the emulator to end after it was told to quit, and fails if it would not.
emulator_ended() {
  local status=0
  wait_until 10 ended "$emulator" || { echo "it did not quit" >&2; return 1; }
  wait "$emulator" || status=$?
  emulator=
  [ "$status" = 0 ] || echo "it ended with status $status" >&2
}

# The key held for a tenth of a second, long enough for an emulator that reads the keyboard once a
# frame.
press() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
  sleep 0.1
}
# focus SEARCH...: gives the keyboard to the emulator's window once xdotool finds it by SEARCH.
window() { xdotool search "$@" 2>/dev/null | head -n1 | grep .; }
focus() {
  wait_until 10 window "$@" >/dev/null || { echo "no window came up ($*)" >&2; return 1; }
  xdotool windowfocus --sync "$(window "$@")"
}
# save_state FILE-PATTERN KEY...: presses the keys until a file matching the pattern exists; an
# emulator that has just opened its window may not read the keyboard yet.
save_state() {
  local pattern=$1 _
  shift
  for _ in 1 2 3; do
    local key
    for key in "$@"; do press "$key"; done
    wait_until 3 has_file "$pattern" && return 0
  done
  echo "no state $pattern after pressing $*" >&2
  return 1
}

# check_edit ROW FIRST NEXT MAGIC: what the core reads in the emulator's first state and in its
# state after the round trip; both go into the row's line of the table. MAGIC: the first bytes
# the first state must have, in hex, so that a row tests the format it names.
check_edit() {
  local row=$1 first next magic
  magic=$(head -c $((${#4} / 2)) "$2" | od -An -tx1 | tr -d ' \n')
  [ "$magic" = "$4" ] || { echo "its first state begins $magic, not $4" >&2; return 1; }
  first=$("$edit_state" show "$2" "$character") || return 1
  next=$("$edit_state" show "$3" "$character") || return 1
  printf '%s\t%s\n' "$first" "$next" >"$work/$row.seen"
  [ "$first" = "$as_the_rom_left_it" ] ||
    { echo "its first state holds \"$first\", not the ROM's pattern" >&2; return 1; }
  [ "$next" = "$as_edited" ] ||
    { echo "its state after the edit holds \"$next\", not \"$as_edited\"" >&2; return 1; }
}

# BlastEm saves its quick state with ` into its save folder, loads a state named with -s, and
# quits cleanly on SIGTERM, which SDL turns into the event a closed window sends (Escape opens its
# menu instead). It tells the console from a message box by whether it has a terminal, and a
# message box (vsync cannot be set on a virtual display) waits for a click: script gives it one.
# In the Genecyst layout the last 4 KiB of the state reach the file only when it quits.
blastem_row() {
  local row=$1 format=$2 dir=$work/$1
  local home=$dir/home
  mkdir -p "$home/.config/blastem"
  if [ "$format" = gst ]; then
    sed 's/^\(\s*state_format\) native$/\1 gst/' /etc/blastem/default.cfg \
      >"$home/.config/blastem/blastem.cfg"
    grep -q 'state_format gst' "$home/.config/blastem/blastem.cfg" ||
      { echo "BlastEm's default.cfg has no state_format line to change" >&2; return 1; }
  fi
  local extension=state
  [ "$format" = gst ] && extension=gst
  local quicksave=$home/.local/share/blastem/roundtrip/quicksave.$extension

  run_blastem() {
    local log=$1
    shift
    local command
    printf -v command '%q ' blastem "$@" "$rom"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
      SDL_AUDIODRIVER=dummy start_emulator "$dir/$log" script -qefc "$command" /dev/null
    focus --name 'VARNOK ROUND TRIP' && save_state "$quicksave" grave || return 1
    kill -TERM "$(xdotool getwindowpid "$(window --name 'VARNOK ROUND TRIP')")"
    emulator_ended
  }

  run_blastem first.log || return 1
  mv "$quicksave" "$dir/first.$extension"
  cp "$dir/first.$extension" "$dir/edited.$extension"
  "$edit_state" set "$dir/edited.$extension" "$character" "$level" || return 1
  run_blastem next.log -s "$dir/edited.$extension" || return 1
  mv "$quicksave" "$dir/next.$extension"
  local magic=424c5354535a  # BLSTSZ
  [ "$format" = gst ] && magic=475354  # GST
  check_edit "$row" "$dir/first.$extension" "$dir/next.$extension" "$magic"
}

# Mednafen saves into the chosen slot with F5 and loads from it with F7; 0 to 9 choose the slot,
# Escape quits. Its states are named after the ROM and its MD5 in the folder mcs; the edit is made
# in place there, as a player would make it, and the state after the round trip goes to slot 1.
mednafen_row() {
  local row=$1 dir=$work/$1
  local home=$dir/home
  mkdir -p "$home"
  local slot0="$home/mcs/roundtrip.*.mc0" slot1="$home/mcs/roundtrip.*.mc1"
  local slot2="$home/mcs/roundtrip.*.mc2"

  run_mednafen() {
    HOME=$home MEDNAFEN_HOME=$home start_emulator "$dir/$1" mednafen -sound 0 "$rom"
  }
  run_mednafen first.log
  focus --class mednafen && save_state "$slot0" F5 || return 1
  press Escape
  emulator_ended || return 1
  local state
  state=$(compgen -G "$slot0")
  cp "$state" "$dir/first.mc0"
  "$edit_state" set "$state" "$character" "$level" || return 1
  run_mednafen next.log
  # A save into slot 2 first shows the keyboard reaches the game before the load is pressed.
  focus --class mednafen && save_state "$slot2" 2 F5 && save_state "$slot1" 0 F7 1 F5 || return 1
  press Escape
  emulator_ended || return 1
  cp "$(compgen -G "$slot1")" "$dir/next.mc1"
  check_edit "$row" "$dir/first.mc0" "$dir/next.mc1" 1f8b
}

# Each row in a subshell of its own, so that a failing step ends the row and not the run, and the
# row's emulator is ended with it.
rows=("BlastEm, its own format" "BlastEm, state_format gst" "Mednafen, gzip")
commands=("blastem_row blastem native" "blastem_row blastem-gst gst" "mednafen_row mednafen")
names=(blastem blastem-gst mednafen)
results=()
for i in "${!rows[@]}"; do
  set +e
  (
    set -e
    trap kill_emulator EXIT
    read -ra command <<<"${commands[$i]}"
    "${command[@]}"
  ) 2>"$work/${names[$i]}.why"
  status=$?
  set -e
  if [ "$status" = 0 ]; then results+=(ok); else results+=(FAILED); fi
done

printf '%-26s %-26s %-26s %s\n' "emulator and format" "the ROM's state" "after the round trip" \
  "result"
for i in "${!rows[@]}"; do
  first=- next=-
  if [ -s "$work/${names[$i]}.seen" ]; then
    IFS=$'\t' read -r first next <"$work/${names[$i]}.seen"
  fi
  printf '%-26s %-26s %-26s %s\n' "${rows[$i]}" "$first" "$next" "${results[$i]}"
done
for i in "${!rows[@]}"; do
  if [ "${results[$i]}" != ok ]; then
    fail "${rows[$i]}: $(tr '\n' ' ' <"$work/${names[$i]}.why")"
  fi
done
[ "$failures" = 0 ]
