#!/usr/bin/env bash
# Sourced by the scripts that need an X display of their own, with no window manager: nothing
# else takes the input.
#   start_virtual_display FOLDER [SCREEN]   starts Xvfb on the first free display with one screen
#                                           of SCREEN (1280x1024x24 unless given), exports DISPLAY
#                                           and sets virtual_display_pid (the server, for the
#                                           caller to end); the display's number and the server's
#                                           log go into FOLDER
start_virtual_display() {
  local folder=$1 screen=${2:-1280x1024x24}
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$folder/display" \
    >"$folder/xvfb.log" 2>&1 &
  # shellcheck disable=SC2034  # read by the script that sourced this one
  virtual_display_pid=$!
  local _
  for _ in $(seq 50); do
    [ -s "$folder/display" ] && break
    sleep 0.2
  done
  [ -s "$folder/display" ] || return 1
  DISPLAY=:$(head -n1 "$folder/display")
  export DISPLAY
}
