#!/usr/bin/env bash
# The Windows installer's round trip under Wine, in a fresh prefix on a virtual X display:
#  1. another program owns .gs1 for the machine and .gs2 and .gs3 for the user and has its own
#     Uninstall key, and a backup lies in %LOCALAPPDATA%\varnok-editor\backups;
#  2. a silent install (/S) into a folder of its own (/D=) puts there exactly the files of the zip
#     and the uninstaller, the Start-menu shortcut, the Uninstall key and the "Open with" keys,
#     and takes the default only of the extensions no program owns;
#  3. the association's open command starts the installed editor on a copy of the demo state,
#     the level of character 1 is typed and saved, and the copy differs from the demo in that
#     one byte (cmp -l); the Load dialog, opened and cancelled, leaves no key under
#     HKCU\Software\QtProject;
#  4. typed in a console at code page 1251, "varnok-editor --backups" and "--version" go to the
#     console companion, which prints a Cyrillic state's backups as they are named, before the
#     next command's output;
#  5. a silent uninstall leaves no file and no key of the editor's, the other programs' keys as
#     they were, and the backup and the state where they were.
# Runs after scripts/build-windows.sh, which made build/windows/packages/.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
source scripts/setup.sh windows
source scripts/lib/virtual-display.sh
source scripts/cyrillic-locale.sh

packages=$repo/build/windows/packages
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
installer=$packages/varnok-editor-$version-windows-x64-setup.exe
zip=$packages/varnok-editor-$version-windows-x64.zip
if [ ! -f "$installer" ] || [ ! -f "$zip" ]; then
  echo "No installer or zip in $packages" >&2
  exit 1
fi

work=$(mktemp -d)
prefix=$work/wine
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
xvfb=
editor=
finish() {
  [ -n "$editor" ] && kill "$editor" 2>/dev/null
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

fail() { echo "installer check: $*" >&2; exit 1; }
wine_run() { scripts/wine-run.sh --prefix "$prefix" "$@"; }
# A registry key exported as UTF-8 text, empty when the key is missing.
exported() {
  local file=$work/export.reg
  rm -f "$file"
  wine_run reg export "$1" "$(wine_path "$file")" /y >/dev/null 2>&1 || true
  [ -f "$file" ] || return 0
  iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | grep -v 'Windows Registry Editor' || true
}
wine_path() { printf 'Z:%s' "${1//\//\\}"; }

# The players' documents, for Notepad: every line ends in CR LF.
for document in README.txt LICENSE.txt; do
  unzip -p "$zip" "*/$document" >/dev/null 2>&1 || fail "the zip has no $document"
  if unzip -p "$zip" "*/$document" | grep -qv $'\r$'; then
    fail "$document has lines that do not end in CR LF"
  fi
done
if unzip -Z1 "$zip" | grep -q 'README\.md$'; then fail "the developers' README.md is in the zip"; fi

# The installer's own version information, as the program has it.
installer_strings=$(strings -el -n 3 "$installer")
for entry in "ProductName Varnok Save State Editor" "ProductVersion $version" \
    "CompanyName The Varnok Save State Editor developers" "FileVersion $version"; do
  grep -qxF "${entry#* }" <<<"$(grep -A1 -xF "${entry%% *}" <<<"$installer_strings")" ||
    fail "the installer's version information has no ${entry%% *} \"${entry#* }\""
done
grep -qE '^Copyright \(c\) [0-9]{4} The Varnok Save State Editor developers$' <<<"$installer_strings" ||
  fail "the installer's version information has no copyright"

# The display the editor's window is on, with no window manager: nothing else takes the input.
start_virtual_display "$work" || fail "Xvfb did not start"
xvfb=$virtual_display_pid

# --- 1. The prefix before the editor ---
wine_run cmd /c exit >/dev/null 2>&1
users=$prefix/drive_c/users/$(id -un)
backup=$users/AppData/Local/varnok-editor/backups/demo.gs0.backup
mkdir -p "$(dirname "$backup")" "$prefix/drive_c/states"
cp samples/demo.gs0 "$backup"
state=$prefix/drive_c/states/demo.gs0
cp samples/demo.gs0 "$state"
cat >"$work/others.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Classes\.gs1]
@="Genecyst.State"

[HKEY_CURRENT_USER\Software\Classes\.gs2]
@="OtherEmulator.State"
"Content Type"="application/octet-stream"

[HKEY_CURRENT_USER\Software\Classes\.gs2\OpenWithProgids]
"OtherEmulator.State"=""

[HKEY_CURRENT_USER\Software\Classes\.gs3]
@="OtherEmulator.State"

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\OtherEmulator]
"DisplayName"="Other Emulator"
REG
wine_run regedit /S "$(wine_path "$work/others.reg")" >/dev/null 2>&1
classes_before=$(exported 'HKCU\Software\Classes')
machine_before=$(exported 'HKLM\Software\Classes\.gs1')
uninstall_root='Software\Microsoft\Windows\CurrentVersion\Uninstall'
uninstall_before=$(exported "HKCU\\$uninstall_root")

# --- 2. Silent install ---
started=$(date +%s)
folder='C:\Games\Varnok'
wine_run "$installer" /S "/D=$folder" >/dev/null 2>&1 || fail "the silent install failed"
echo "Silent install: $(($(date +%s) - started)) s"
installed=$prefix/drive_c/Games/Varnok
expected=$( (unzip -Z1 "$zip" | sed -n 's|^[^/]*/||p' | grep -v '/$'; echo Uninstall.exe) | sort)
actual=$(cd "$installed" && find . -type f | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "installed files differ from the zip's:
$(diff <(echo "$expected") <(echo "$actual"))"
shortcut="$users/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Varnok Save State Editor.lnk"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
grep -qa 'varnok-editor.exe' "$shortcut" || fail "the shortcut does not start the editor"

uninstall_key=$(exported "HKCU\\$uninstall_root\\VarnokSaveStateEditor")
for value in '"DisplayName"="Varnok Save State Editor"' "\"DisplayVersion\"=\"$version\"" \
    '"Publisher"="The Varnok Save State Editor developers"' \
    '"DisplayIcon"="C:\\Games\\Varnok\\varnok-editor.exe,0"' '"EstimatedSize"=dword:' \
    '"UninstallString"="\"C:\\Games\\Varnok\\Uninstall.exe\""'; do
  grep -qF "$value" <<<"$uninstall_key" || fail "the Uninstall key has no $value"
done
[ -z "$(exported "HKLM\\$uninstall_root\\VarnokSaveStateEditor")" ] ||
  fail "the installer wrote the machine's Uninstall key"

classes=$(exported 'HKCU\Software\Classes')
# The values of one key under the user's classes, as the export writes them.
values_of() {
  key="[HKEY_CURRENT_USER\\Software\\Classes\\$1]" awk '
    $0 == ENVIRON["key"] { inside = 1; next }
    /^\[/ { inside = 0 }
    inside && NF { print }' <<<"$classes"
}
default_of() { values_of "$1" | grep '^@=' || true; }
for n in 0 1 2 3 4 5 6 7 8 9; do
  values_of ".gs$n\\OpenWithProgids" | grep -qF '"VarnokSaveStateEditor.State"=""' ||
    fail ".gs$n does not list the editor under Open with"
done
[ "$(default_of .gs0)" = '@="VarnokSaveStateEditor.State"' ] ||
  fail "the editor is not .gs0's program"
# Other emulators' names: under Open with only, never their default.
for extension in .gst .state .mc0 .mc9; do
  values_of "$extension\\OpenWithProgids" | grep -qF '"VarnokSaveStateEditor.State"=""' ||
    fail "$extension does not list the editor under Open with"
  [ -z "$(default_of "$extension")" ] || fail "the installer took $extension for the editor"
done
[ -z "$(default_of .gs1)" ] || fail "the installer took .gs1, which the machine's emulator owns"
for n in 2 3; do
  [ "$(default_of ".gs$n")" = '@="OtherEmulator.State"' ] ||
    fail "the installer took .gs$n from its owner"
done
command=$(default_of 'VarnokSaveStateEditor.State\shell\open\command')
[ "$command" = '@="\"C:\\Games\\Varnok\\varnok-editor.exe\" \"%1\""' ] ||
  fail "the open command is $command"
program=${command#'@="\"'}
program=${program%'\" \"%1\""'}
program=${program//\\\\/\\}

# --- 3. The association opens a copy of the demo; one byte is edited and saved ---
# Wine's HKEY_CLASSES_ROOT does not show the user's classes, so `start` finds no program for the
# state: the registered command is run as Explorer runs it, with %1 the state's path.
# Wine's desktop takes the display of the program that starts it: the prefix's own start had
# none, so its server is ended and the editor starts the next one, as a player's double-click
# would. The program finds its DLLs beside it, so plain wine runs it.
WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=" \
  "$(command -v wine64 || echo /usr/lib/wine/wine64)" "$program" 'C:\states\demo.gs0' \
  >"$work/editor.log" 2>&1 &
editor=$!
window=
for _ in $(seq 60); do
  window=$(xdotool search --name "Varnok Save State Editor v$version" 2>/dev/null | head -n1) &&
    [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || fail "the editor's window did not open: $(cat "$work/editor.log")"
sleep 1
# The middle of txtLevel: 376 pixels from the left, 88 below the menu bar, which is what the
# window holds above its 428-pixel client area.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" 376 $((HEIGHT - 428 + 88)) click 1
xdotool key --delay 80 ctrl+a
xdotool type --delay 80 99
xdotool key --delay 80 ctrl+s
changes=
for _ in $(seq 20); do
  changes=$(cmp -l samples/demo.gs0 "$state" || true)
  [ -n "$changes" ] && break
  sleep 0.5
done
echo "cmp -l demo.gs0 and the saved copy:"
echo "$changes"
# Character 1's level (offset 68,739, shown 1-based), 18 before and 99 after, in octal.
# cmp pads the offsets to the width of the file's length, so the columns are compared as words.
[ "$(awk '{ $1 = $1; print }' <<<"$changes")" = "68740 22 143" ] ||
  fail "the save changed other bytes than the level"
# The Load dialog, opened and cancelled: Qt's dialog writes its state under the key all Qt
# programs share, HKCU\Software\QtProject, and the editor takes it back as the dialog closes.
# Wine's dialog has no title, so windows are told apart by their ids.
windows_before=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort)
xdotool key --delay 80 ctrl+o
opened=
for _ in $(seq 20); do
  opened=$(comm -13 <(echo "$windows_before") \
    <(xdotool search --onlyvisible --name '' 2>/dev/null | sort) | head -n 1)
  [ -n "$opened" ] && break
  sleep 0.5
done
[ -n "$opened" ] || fail "Ctrl+O opened no dialog"
sleep 1
xdotool key --window "$opened" Escape
for _ in $(seq 20); do
  xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$opened" || break
  sleep 0.5
done
sleep 1
[ -z "$(exported 'HKCU\Software\QtProject')" ] ||
  fail "the Load dialog left Qt's settings: $(exported 'HKCU\Software\QtProject')"
kill "$editor"
wait "$editor" 2>/dev/null || true
editor=
WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true

# --- 4. The console companion, at code page 1251 ---
# Typed in a console, "varnok-editor" finds varnok-editor.com, which cmd waits for, so what it
# prints comes before the next command's. The backups' names reach the console as UTF-16, which
# Wine's console hands to its terminal, a pseudo-terminal made by script, as UTF-8.
cyrillic_locales
cp samples/demo.gs0 "$prefix/drive_c/states/Варнок.gs0"
# A backup is found by the state's name and the FNV-1a hash of its path, as the editor names it.
path_hash() {
  local hash=2166136261 byte
  for byte in $(printf '%s' "$1" | od -An -tu1); do
    hash=$(( ((hash ^ byte) * 16777619) & 0xFFFFFFFF ))
  done
  printf '%06x' $((hash & 0xFFFFFF))
}
cyrillic_backup="Варнок.gs0 2026-12-24 19-30-05 +0100 $(path_hash 'C:/states/Варнок.gs0').bak"
cp samples/demo.gs0 "$(dirname "$backup")/$cyrillic_backup"
in_console() {
  local command
  command=$(printf '%q ' scripts/wine-run.sh --prefix "$prefix" cmd /c "cd /d $folder & $1 & echo next")
  LOCPATH=$cyrillic_locpath LC_ALL=ru_RU.UTF-8 script -qec "stty cols 300; $command" /dev/null |
    sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r'
}
listed=$(in_console 'varnok-editor --backups C:\states\Варнок.gs0')
expected_listing="C:\\users\\$(id -un)\\AppData\\Local\\varnok-editor\\backups\\$cyrillic_backup
next"
[ "$listed" = "$expected_listing" ] ||
  fail "varnok-editor --backups in the console printed:
$listed"
[ "$(in_console 'varnok-editor --version')" = "varnok-editor $version
next" ] || fail "varnok-editor --version in the console printed: $(in_console 'varnok-editor --version')"
echo "The console companion prints the backups of Варнок.gs0 before the next prompt"
WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true

# --- 5. Silent uninstall ---
# The uninstaller copies itself out of the folder and goes on from there, so the folder's end
# is waited for.
wine_run "$installed/Uninstall.exe" /S >/dev/null 2>&1 || fail "the silent uninstall failed"
for _ in $(seq 60); do
  [ -d "$installed" ] || break
  sleep 0.5
done
[ ! -e "$installed" ] || fail "the uninstaller left $(cd "$installed" && find . | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut"
[ "$(exported 'HKCU\Software\Classes')" = "$classes_before" ] ||
  fail "the user's classes are not as they were:
$(diff <(echo "$classes_before") <(exported 'HKCU\Software\Classes'))"
[ "$(exported 'HKLM\Software\Classes\.gs1')" = "$machine_before" ] ||
  fail "the machine's .gs1 changed"
[ "$(exported "HKCU\\$uninstall_root")" = "$uninstall_before" ] ||
  fail "the uninstaller left its Uninstall key or took the parent"
for hive in HKCU HKLM; do
  if exported "$hive" | grep -qi 'varnok'; then fail "a key of the editor's is left in $hive"; fi
done
cmp -s samples/demo.gs0 "$backup" || fail "the backup did not survive the uninstall"
[ -f "$state" ] || fail "the uninstaller removed the state"
echo "The installer's round trip under Wine passed"
