#!/usr/bin/env bash
# Tries the portable folder the way a player gets it: makes the archive with
# scripts/package-portable.sh, unpacks it, and starts the launcher here (through a symbolic link
# from another folder) and in fresh Debian 12 and Debian 13 systems that hold only the libraries
# the folder leaves to the system and what a minimal desktop adds (libxkbcommon, a font), no Qt:
# --version, a start offscreen with a copy of the demo that loads every plugin from the folder, a
# window on an X server and on a Wayland compositor of this machine, and ldd of every file. Then install-desktop.sh into a temporary home and
# --uninstall again.
# Needs root (chroot, mount). The fresh systems are made by mmdebstrap once and kept under
# ${XDG_CACHE_HOME:-~/.cache}/varnok-editor/ until their package list changes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh portable
source scripts/lib/checks.sh
source scripts/lib/virtual-display.sh
[ "$(id -u)" -eq 0 ] || { echo "$0 needs root, for chroot and mount." >&2; exit 1; }

archive=$(scripts/package-portable.sh | tail -n 1)
# shellcheck source=/dev/null
source build/release/linux/portable/portable.env
# shellcheck disable=SC2154 # the portable_* names come from portable.env, written by CMake
name=$portable_name executable=$portable_executable app_id=$portable_app_id
# shellcheck disable=SC2154
mime_type=$portable_mime_type version=$portable_version

# The fresh systems: the Debian packages that hold what the folder leaves to the system
# (linux/portable/host-libraries), and what the most minimal desktop has besides: libxkbcommon,
# which the folder brings along all the same, and a font.
# shellcheck disable=SC2154 # portable_host_libraries comes from portable.env
mapfile -t host_packages < <(awk '!/^#/ && NF { print $2 }' "$portable_host_libraries" | sort -u)
desktop_packages=(libxkbcommon0 fonts-dejavu-core)
systems_cache=${XDG_CACHE_HOME:-$HOME/.cache}/varnok-editor/portable-systems

work=$(mktemp -d)
mounts=()
xvfb_pid=
weston_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
  local mount
  for mount in "${mounts[@]}"; do
    umount "$mount" 2>/dev/null || umount -l "$mount" || true
  done
  # A bind mount still in place would let rm reach the system's own files.
  for mount in "${mounts[@]}"; do
    if mountpoint -q "$mount"; then
      echo "$mount is still mounted; $work is left as it is" >&2
      return
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of this machine; its socket is what the fresh systems are given.
display=
if start_virtual_display "$work" 1280x800x24; then
  display=${DISPLAY#:}
else
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
fi
xvfb_pid=$virtual_display_pid
# And a Wayland compositor; the fresh systems are given its socket's folder.
wayland_runtime=$work/wayland-runtime
wayland_socket=wayland-varnok
mkdir -m 700 "$wayland_runtime"
XDG_RUNTIME_DIR=$wayland_runtime weston --backend=headless-backend.so --socket="$wayland_socket" \
  --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 50); do [ -S "$wayland_runtime/$wayland_socket" ] && break; sleep 0.1; done

# A command of the system at ROOT ("/" for this one) with a bare environment, in $command.
command_in() {
  local root=$1
  shift
  command=(env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 "$@")
  [ "$root" = / ] || command=(chroot "$root" "${command[@]}")
}
run_in() {
  command_in "$@"
  "${command[@]}"
}

# Starts the editor with ARGS in the system at ROOT for 3 s; stop ends it by its PID. The log
# holds what Qt says of its plugins; the maps, which files the process had mapped.
start_for_a_while() {
  local root=$1 log=$2
  shift 2
  command_in "$root" QT_DEBUG_PLUGINS=1 "$@"
  # Started straight from here, the PID is the editor's own: chroot, env and the launcher each
  # hand the process on with exec.
  "${command[@]}" >"$log" 2>&1 &
  local pid=$!
  sleep 3
  cp "/proc/$pid/maps" "$log.maps" 2>/dev/null || : >"$log.maps"
  echo "$pid" >"$log.pid"
}
stop() {
  local pid
  pid=$(cat "$1.pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# The checks of one system. FOLDER is the folder as this script sees it, INSIDE as the system
# at ROOT sees it, LAUNCHER what is started there.
try_folder() {
  local what=$1 root=$2 folder=$3 inside=$4 launcher=$5 state=$6 runtime=$7
  local log=$work/$what.log

  step "$what: $launcher --version"
  local said
  said=$(run_in "$root" "$launcher" --version 2>&1) || fail "$what: --version failed: $said"
  [ "$said" = "$executable $version" ] || fail "$what: --version says '$said'"

  step "$what: offscreen with a copy of the demo"
  start_for_a_while "$root" "$log" QT_QPA_PLATFORM=offscreen "$launcher" "$state"
  [ -s "$log.maps" ] || fail "$what: the editor did not run for 3 s: $(cat "$log")"
  stop "$log"
  grep -i "cannot open shared object" "$log" && fail "$what: a library is missing"
  grep -q "\"$inside/plugins/platforms/libqoffscreen.so\" loaded library" "$log" ||
    fail "$what: the offscreen platform was not loaded from the folder"
  local outside
  outside=$(grep 'loaded library' "$log" | grep '"/' | grep -v "\"$inside/" || true)
  [ -z "$outside" ] || fail "$what: plugins from outside the folder: $outside"
  outside=$(awk '{ print $6 }' "$log.maps" | grep -e 'libQt6' -e '/qt6/' | grep -v "^$folder/" |
    sort -u || true)
  [ -z "$outside" ] || fail "$what: Qt files from outside the folder were mapped: $outside"

  step "$what: a window on the X server :$display"
  start_for_a_while "$root" "$log.x11" DISPLAY=":$display" "$launcher" "$state"
  local pid window=
  pid=$(cat "$log.x11.pid")
  for _ in $(seq 20); do
    window=$(DISPLAY=":$display" xdotool search --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.5
  done
  stop "$log.x11"
  [ -n "$window" ] || fail "$what: no window of the editor appeared: $(tail -n 5 "$log.x11")"
  grep -q "\"$inside/plugins/platforms/libqxcb.so\" loaded library" "$log.x11" ||
    fail "$what: the xcb platform was not loaded from the folder"

  step "$what: a window on the Wayland compositor"
  start_for_a_while "$root" "$log.wayland" XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR="$runtime" \
    WAYLAND_DISPLAY="$wayland_socket" WAYLAND_DEBUG=client DISPLAY=":$display" "$launcher" "$state"
  [ -s "$log.wayland.maps" ] || fail "$what: the editor did not run for 3 s under Wayland"
  stop "$log.wayland"
  local plugin
  for plugin in platforms/libqwayland-generic.so wayland-shell-integration/libxdg-shell.so; do
    grep -q "\"$inside/plugins/$plugin\" loaded library" "$log.wayland" ||
      fail "$what: $plugin was not loaded from the folder under Wayland"
  done
  # libwayland names an object name@id in its debug output, and name#id from 1.23 on.
  if ! grep -q 'xdg_toplevel[@#][0-9]*\.set_title(' "$log.wayland" ||
      ! grep -q 'wl_surface[@#][0-9]*\.attach(wl_buffer' "$log.wayland"; then
    fail "$what: no window of the editor was shown under Wayland"
  fi
  grep -i -e "EGL not available" -e "cannot open shared object" "$log.wayland" &&
    fail "$what: Qt complains under Wayland"

  step "$what: ldd of every file"
  local file missing
  while IFS= read -r -d '' file; do
    cmp -s -n 4 "$file" <(printf '\177ELF') || continue
    missing=$(run_in "$root" ldd "$inside/${file#"$folder"/}" 2>&1 | grep 'not found' || true)
    [ -z "$missing" ] || fail "$what: ${file#"$folder"/}: $missing"
  done < <(find "$folder" -type f -print0)
}

unpacked=$work/unpacked
mkdir -p "$unpacked" "$work/elsewhere"
tar -C "$unpacked" -xJf "$archive"
[ "$(ls "$unpacked")" = "$name" ] || fail "the archive does not hold one folder $name"
ln -s "$unpacked/$name/$executable" "$work/elsewhere/editor"
cp samples/demo.gs0 "$work/elsewhere/demo.gs0"
pushd "$work/elsewhere" >/dev/null
try_folder "this system" / "$unpacked/$name" "$unpacked/$name" ./editor demo.gs0 "$wayland_runtime"
popd >/dev/null

step "install-desktop.sh into a temporary home"
home=$work/home
mkdir -p "$home/.local/share" "$work/no-system-data"
state_icon=${mime_type//\//-}
# What the editor's scripts make in a home: the files that name the editor or the states' icon,
# and the folders made to hold them. What the desktop's own tools leave there (gio makes
# ~/.cache where GVfs runs, GVfs keeps its metadata, dconf its database) is theirs.
editors_files() {
  find "$home" \( -name "*$app_id*" -o -name "*$executable*" -o -name "$state_icon.*" \) | sort
}
folders_above() {
  local file folder
  while IFS= read -r file; do
    folder=$(dirname "$file")
    while [ "$folder" != "$home" ]; do
      echo "$folder"
      folder=$(dirname "$folder")
    done
  done | sort -u
}
folders_before=$(find "$home" -type d | sort)
desktop() {
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_DIRS="$work/no-system-data" "$@"
}
content_type() {
  desktop gio info -a standard::content-type "$work/elsewhere/demo.gs0" |
    sed -n 's/^ *standard::content-type: //p'
}
[ "$(content_type)" != "$mime_type" ] || fail "the file type is known before installing"
desktop "$unpacked/$name/install-desktop.sh" >/dev/null || fail "install-desktop.sh failed"
[ "$(content_type)" = "$mime_type" ] || fail "gio names the demo '$(content_type)'"
entry=$home/.local/share/applications/$app_id.desktop
grep -qxF "Exec=\"$unpacked/$name/$executable\" %f" "$entry" ||
  fail "the launcher entry does not start the folder's launcher: $(grep '^Exec' "$entry")"
desktop-file-validate "$entry" || fail "desktop-file-validate"
desktop gio mime "$mime_type" | grep -q "$app_id.desktop" ||
  fail "the desktop does not offer the editor for $mime_type"
for size in 16 256; do
  icons=$home/.local/share/icons/hicolor/${size}x$size
  [ -f "$icons/apps/$app_id.png" ] || fail "no $size-pixel icon of the editor was installed"
  [ -f "$icons/mimetypes/$state_icon.png" ] || fail "no $size-pixel icon of a state was installed"
done
made_folders=$(comm -13 <(echo "$folders_before") <(editors_files | folders_above))
# As a desktop with GVfs and dconf leaves them while the editor is installed.
mkdir -p "$home/.cache/gvfs" "$home/.config/dconf" "$home/.local/share/gvfs-metadata"
: >"$home/.config/dconf/user"
: >"$home/.local/share/gvfs-metadata/home"
desktop "$unpacked/$name/install-desktop.sh" --uninstall >/dev/null || fail "--uninstall failed"
left=$(editors_files)
while IFS= read -r folder; do
  [ -z "$folder" ] || [ ! -e "$folder" ] || left+=$'\n'$folder
done <<<"$made_folders"
[ -z "${left//$'\n'/}" ] || fail "--uninstall left: $(echo "$left" | tr '\n' ' ')"

skipped=()
for release in bookworm trixie; do
  packages=$(printf '%s\n' "${host_packages[@]}" "${desktop_packages[@]}" | sort | paste -sd,)
  options=(--variant=essential --mode=root --aptopt='APT::Install-Recommends "false"'
    --include="$packages")
  key=$(printf '%s\n' "$release" "${options[@]}" | sha256sum | cut -c1-16)
  image=$systems_cache/$release-$key.tar
  if [ ! -f "$image" ]; then
    step "mmdebstrap $release with the libraries left to the system"
    mkdir -p "$systems_cache"
    rm -rf "$systems_cache/$release"-*
    # mmdebstrap writes a tar archive when the name ends in .tar.
    # A machine that cannot reach Debian's mirror still checks the folder here; it says so.
    if ! mmdebstrap --quiet "${options[@]}" "$release" "$image.part.tar"; then
      echo "SKIPPED: no fresh Debian $release system could be made (mmdebstrap failed)" >&2
      rm -f "$image.part.tar"
      skipped+=("$release")
      continue
    fi
    mv "$image.part.tar" "$image"
  fi
  root=$work/$release
  mkdir -p "$root"
  tar -C "$root" -xf "$image"
  dpkg-query --admindir="$root/var/lib/dpkg" -W 'libqt6*' 2>/dev/null &&
    fail "$release has Qt installed"
  mount -t proc proc "$root/proc" && mounts+=("$root/proc")
  mkdir -p "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounts+=("$root/tmp/.X11-unix")
  mkdir -m 700 "$root/tmp/wayland-runtime"
  mount --bind "$wayland_runtime" "$root/tmp/wayland-runtime" &&
    mounts+=("$root/tmp/wayland-runtime")
  mkdir -p "$root/opt" "$root/root/elsewhere"
  tar -C "$root/opt" -xJf "$archive"
  ln -s "/opt/$name/$executable" "$root/root/elsewhere/editor"
  cp samples/demo.gs0 "$root/root/elsewhere/demo.gs0"
  try_folder "Debian $release" "$root" "$root/opt/$name" "/opt/$name" \
    /root/elsewhere/editor /root/elsewhere/demo.gs0 /tmp/wayland-runtime
done

if ((failures)); then
  echo "$failures check(s) of the portable folder failed." >&2
  exit 1
fi
((${#skipped[@]} == 0)) || echo "Not tried in a fresh system: ${skipped[*]}"
echo "The portable folder passed its checks: $archive" \
  "($(stat -c %s "$archive" | awk '{ printf "%.1f", $1 / 1048576 }') MiB)"
