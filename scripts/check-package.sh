#!/usr/bin/env bash
# Checks what the editor installs and ships: every file `cmake --install` puts into a prefix,
# the launcher entry, AppStream data and file type through their validators, the manual page
# through man, and the Debian package through lintian. Fails on any error; prints warnings.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh check
source scripts/lib/checks.sh


mapfile -t packages < <(scripts/package.sh | tail -n 2)
deb=$(printf '%s\n' "${packages[@]}" | grep '\.deb$' || true)
tgz=$(printf '%s\n' "${packages[@]}" | grep '\.tar\.gz$' || true)
[ -f "$deb" ] || fail "no Debian package was made"
[ -f "$tgz" ] || fail "no tar archive was made"
# The desktop id, the icon sizes and the states' file type, which CMakeLists.txt keeps, from the
# build.
app_id=
icon_sizes=()
mime_type=
mime_icon=
emulator_mime_type=
# shellcheck source=/dev/null
source build/release/project_facts.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
step "cmake --install into $prefix"
cmake --install build/release --prefix "$prefix" >/dev/null

expected=(
  bin/varnok-editor
  "share/applications/$app_id.desktop"
  "share/mime/packages/$app_id.xml"
  "share/metainfo/$app_id.metainfo.xml"
  share/man/man1/varnok-editor.1.gz
  share/doc/varnok-editor/copyright
)
for size in "${icon_sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"
             "share/icons/hicolor/${size}x${size}/mimetypes/$mime_icon.png")
done
deb_contents=$(dpkg-deb -c "$deb" 2>/dev/null || true)
tgz_contents=$(tar -tzf "$tgz" 2>/dev/null || true)
for path in "${expected[@]}"; do
  [ -f "$prefix/$path" ] || fail "cmake --install did not install $path"
  grep -q "\./usr/$path\$" <<<"$deb_contents" || fail "the Debian package lacks /usr/$path"
  grep -q "/$path\$" <<<"$tgz_contents" || fail "the tar archive lacks $path"
done
[ -x "$prefix/bin/varnok-editor" ] || fail "bin/varnok-editor is not executable"
for size in "${icon_sizes[@]}"; do
  for icon in "apps/$app_id" "mimetypes/$mime_icon"; do
    file -b "$prefix/share/icons/hicolor/${size}x${size}/$icon.png" |
      grep -q "PNG image data, $size x $size" ||
      fail "the ${size}x${size} icon $icon is not $size pixels square"
  done
done

step "render_icons --ico"
build/release/tools/render_icons --ico "$work/editor.ico" || fail "render_icons cannot write an .ico"
file -b "$work/editor.ico" | grep -q "^MS Windows icon resource - ${#icon_sizes[@]} icons" ||
  fail "the .ico does not hold the ${#icon_sizes[@]} sizes"

step "desktop-file-validate"
desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
# The launcher names the program where it was installed; the tar archive, which can be unpacked
# anywhere, leaves it to PATH.
grep -qx "Exec=$prefix/bin/varnok-editor %f" "$prefix/share/applications/$app_id.desktop" ||
  fail "the launcher entry does not start $prefix/bin/varnok-editor with the file"
dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/applications/$app_id.desktop" |
  grep -qx "Exec=/usr/bin/varnok-editor %f" ||
  fail "the Debian package's launcher entry does not start /usr/bin/varnok-editor with the file"
tar -xzOf "$tgz" --wildcards "*/share/applications/$app_id.desktop" |
  grep -qx "Exec=varnok-editor %f" || fail "the tar archive's launcher entry does not start varnok-editor"
grep -qx "MimeType=$mime_type;$emulator_mime_type;" "$prefix/share/applications/$app_id.desktop" ||
  fail "the launcher entry does not open $mime_type and $emulator_mime_type"

step "appstreamcli validate --no-net"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"

step "xmllint and update-mime-database on the file type"
xmllint --noout "$prefix/share/mime/packages/$app_id.xml" || fail "xmllint"
XDG_DATA_DIRS=$prefix/share update-mime-database "$prefix/share/mime" || fail "update-mime-database"
for n in 0 1 2 3 4 5 6 7 8 9; do
  grep -q "^[0-9]*:$mime_type:\*\.gs$n\$" "$prefix/share/mime/globs2" ||
    fail "*.gs$n is not a $mime_type"
  grep -q "^[0-9]*:$emulator_mime_type:\*\.mc$n\$" "$prefix/share/mime/globs2" ||
    fail "*.mc$n is not a $emulator_mime_type"
done
grep -q "^[0-9]*:$mime_type:\*\.gst\$" "$prefix/share/mime/globs2" || fail "*.gst is not a $mime_type"

step "the ~/.local route, with a HOME of its own"
# As the README gives it: install under ~/.local, make the file type and the launcher known, then
# open a state as a file manager would. ~/.local/bin is not on PATH.
home=$work/home
mkdir -p "$home"
failures_before=$failures
(
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
  export XDG_RUNTIME_DIR=$home/.run
  unset XDG_DATA_HOME XDG_DATA_DIRS XDG_CONFIG_DIRS
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  export PATH=/usr/local/bin:/usr/bin:/bin
  cmake --install build/release --prefix ~/.local >/dev/null
  update-mime-database ~/.local/share/mime
  update-desktop-database ~/.local/share/applications
  state="$home/my state.gs0"
  cp samples/demo.gs0 "$state"
  gio info -a standard::content-type "$state" | grep -q "content-type: $mime_type\$" ||
    fail "gio info does not give $mime_type for a state: $(gio info -a standard::content-type "$state")"
  default=$(xdg-mime query default "$mime_type")
  [ "$default" = "$app_id.desktop" ] || fail "xdg-mime names '$default' to open $mime_type"
  # A RetroArch state's name says nothing: its first bytes do.
  retroarch="$home/slot.state"
  cp tests/data/realstates/retroarch-gpgx-compressed.state "$retroarch"
  gio info -a standard::content-type "$retroarch" |
    grep -q "content-type: $emulator_mime_type\$" ||
    fail "gio info does not give $emulator_mime_type for a RetroArch state: $(
      gio info -a standard::content-type "$retroarch")"
  emulator_default=$(xdg-mime query default "$emulator_mime_type")
  [ "$emulator_default" = "$app_id.desktop" ] ||
    fail "xdg-mime names '$emulator_default' to open $emulator_mime_type"
  QT_QPA_PLATFORM=offscreen gio launch "$HOME/.local/share/applications/$app_id.desktop" "$state" ||
    fail "gio launch cannot start the launcher entry"
  # The started program is known by its command line: the installed program and the state.
  started=
  for _ in $(seq 100); do
    for cmdline in /proc/[0-9]*/cmdline; do
      # A process may end while it is looked at.
      arguments=$({ tr '\0' '\n' <"$cmdline"; } 2>/dev/null) || continue
      if grep -qxF "$state" <<<"$arguments" &&
          grep -qxF "$home/.local/bin/varnok-editor" <<<"$arguments"; then
        started=${cmdline#/proc/}
        started=${started%/cmdline}
      fi
    done
    [ -n "$started" ] && break
    sleep 0.1
  done
  if [ -n "$started" ]; then
    sleep 1
    kill -0 "$started" 2>/dev/null || fail "the editor started by the launcher ended by itself"
    kill "$started"
  else
    fail "gio launch did not start $home/.local/bin/varnok-editor with the state"
  fi
  cmp -s samples/demo.gs0 "$state" || fail "starting the editor with a state changed the state"
  echo "gio info: $mime_type; xdg-mime: $default; launched as process $started"
  # The uninstall as the README gives it: every file in the install's manifest, then the two
  # databases again. What is left under ~/.local names the editor nowhere.
  grep -qxF "$home/.local/bin/varnok-editor" build/release/install_manifest.txt ||
    fail "the install's manifest is not the ~/.local install's"
  xargs -d '\n' rm -f -- <build/release/install_manifest.txt
  update-mime-database ~/.local/share/mime
  update-desktop-database ~/.local/share/applications
  left=$(find ~/.local -type f \( -name "*$app_id*" -o -name 'varnok-editor*' -o -path '*/mimetypes/*' \
    -o -path '*/share/doc/*' \) -print -o -type f -exec grep -lF -e "$app_id" -e "$mime_type" {} + ||
    true)
  [ -z "$left" ] || fail "the uninstall left: $left"
  ((failures == failures_before))
) || fail "the ~/.local route"

step "man -l"
if ! MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings -l "$prefix/share/man/man1/varnok-editor.1.gz" \
    >"$work/man.txt" 2>"$work/man.err"; then
  fail "man cannot render varnok-editor.1"
fi
if [ -s "$work/man.err" ]; then
  cat "$work/man.err" >&2
  fail "man warns about varnok-editor.1"
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" "SEE ALSO"; do
  grep -q "^$section\$" "$work/man.txt" || fail "the manual page has no $section"
done

step "lintian $(basename "$deb")"
# lintian warns when run as root, which CI does; that line says nothing about the package.
if ! lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2); then
  fail "lintian reports errors"
fi

if ((failures)); then
  echo "$failures check(s) failed." >&2
  exit 1
fi
echo "Install and package checks passed: ${packages[*]}"
