#!/usr/bin/env bash
# Makes the portable folder for any Linux, with its own Qt taken from this Debian system's Qt
# packages, checks it with scripts/check-portable-folder.sh and packs it as
# build/release/packages/<name>.tar.xz. Prints the path of the archive.
#
# The folder: the launcher and install-desktop.sh at the top, bin/ (the program and qt.conf),
# lib/ (Qt and every library it needs that the system is not relied on for), plugins/ (the
# platforms, Wayland's shell, decoration and graphics plugins, the compose input context and
# the image formats), share/ (what install-desktop.sh installs), licenses/ (the copyright file
# of every Debian package a bundled file came from), the README and the licence.
# shellcheck disable=SC2154 # the portable_* names come from portable.env, written by CMake
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh portable

cmake --preset release >/dev/null
cmake --build --preset release >&2
# shellcheck source=/dev/null
source build/release/linux/portable/portable.env

stage=$(pwd)/build/release/portable
folder=$stage/$portable_name
rm -rf "$stage"
mkdir -p "$folder"
cmake --install build/release --prefix "$folder" --strip >/dev/null
install -m 644 "$portable_files/qt.conf" "$folder/bin/qt.conf"
install -m 755 "$portable_files/$portable_executable" "$portable_files/install-desktop.sh" \
  "$folder/"
install -m 644 README.md LICENSE "$folder/"

# What the program loads at run time, besides what it links: found with QT_DEBUG_PLUGINS=1 on
# offscreen, X11 and Wayland. The xcb GL integrations and Wayland's graphics integration are
# loaded only once something draws with GL; the shells and the decoration serve compositors
# that do not draw the window's frame themselves.
plugins=(
  platforms/libqxcb.so
  platforms/libqwayland-generic.so
  platforms/libqoffscreen.so
  xcbglintegrations/libqxcb-glx-integration.so
  xcbglintegrations/libqxcb-egl-integration.so
  wayland-shell-integration/libxdg-shell.so
  wayland-shell-integration/libwl-shell-plugin.so
  wayland-shell-integration/libivi-shell.so
  wayland-shell-integration/libqt-shell.so
  wayland-shell-integration/libfullscreen-shell-v1.so
  wayland-decoration-client/libbradient.so
  wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
  platforminputcontexts/libcomposeplatforminputcontextplugin.so
  imageformats/libqgif.so
  imageformats/libqico.so
  imageformats/libqjpeg.so
)

mapfile -t host_libraries < <(awk '!/^#/ && NF { print $1 }' "$portable_host_libraries")
left_to_host() {
  local pattern
  for pattern in "${host_libraries[@]}"; do
    # shellcheck disable=SC2053 # the list holds patterns
    [[ $1 == $pattern ]] && return 0
  done
  return 1
}

# Every library the program and the plugins need, and what those need in turn, except what the
# host provides: a library the host provides brings its own needs from the host.
sources=()
queue=("$(pwd)/build/release/app/$portable_executable")
for plugin in "${plugins[@]}"; do
  [ -f "$portable_qt_plugins/$plugin" ] || { echo "Qt's plugin $plugin is missing" >&2; exit 1; }
  mkdir -p "$folder/plugins/$(dirname "$plugin")"
  cp -L "$portable_qt_plugins/$plugin" "$folder/plugins/$plugin"
  sources+=("$portable_qt_plugins/$plugin")
  queue+=("$portable_qt_plugins/$plugin")
done
mkdir -p "$folder/lib"
while ((${#queue[@]})); do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  declare -A found=()
  while read -r name arrow path _; do
    [ "$arrow" = "=>" ] && found[$name]=$path
  done < <(ldd "$file")
  while read -r name; do
    left_to_host "$name" && continue
    [ -e "$folder/lib/$name" ] && continue
    path=${found[$name]-not}
    if [ "$path" = not ] || [ ! -f "$path" ]; then
      echo "$file needs $name, which this system does not have" >&2
      exit 1
    fi
    cp -L "$path" "$folder/lib/$name"
    chmod 644 "$folder/lib/$name"
    sources+=("$path")
    queue+=("$path")
  done < <(objdump -p "$file" | awk '$1 == "NEEDED" { print $2 }')
  unset found
done

# shellcheck disable=SC2016 # $ORIGIN is for the dynamic loader, not the shell
patchelf --set-rpath '$ORIGIN/../lib' "$folder/bin/$portable_executable"
for library in "$folder"/lib/*; do
  # shellcheck disable=SC2016
  patchelf --set-rpath '$ORIGIN' "$library"
done
for plugin in "${plugins[@]}"; do
  # shellcheck disable=SC2016
  patchelf --set-rpath '$ORIGIN/../../lib' "$folder/plugins/$plugin"
done

# The licence of each bundled file is in the copyright file of the Debian package it came from.
# dpkg knows a library by the path its package installed, which on a merged /usr may be the
# one without /usr or the one before its links were followed.
mkdir -p "$folder/licenses"
for path in "${sources[@]}"; do
  package=
  real=$(readlink -f "$path")
  for known in "$path" "$real" "${path#/usr}" "${real#/usr}"; do
    package=$(dpkg-query -S "$known" 2>/dev/null | head -n 1 | cut -d: -f1) && [ -n "$package" ] &&
      break
  done
  if [ -z "$package" ]; then
    echo "No Debian package holds $path, so its licence is not known" >&2
    exit 1
  fi
  cp -L "/usr/share/doc/$package/copyright" "$folder/licenses/$package.copyright"
done

scripts/check-portable-folder.sh "$folder" "$portable_host_libraries" >&2

packages=$(pwd)/build/release/packages
archive=$packages/$portable_name.tar.xz
mkdir -p "$packages"
rm -f "$archive"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="$portable_release_date" \
  -cf - "$portable_name" |
  xz -T0 -9 -q >"$archive"
echo "$archive"
