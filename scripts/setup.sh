#!/usr/bin/env bash
# Installs what the editor needs for one purpose, on Debian or Ubuntu; sourced by the other
# scripts with the purpose named:
#   source scripts/setup.sh run       build and run the editor (run.sh)
#   source scripts/setup.sh test      also build and run every test (test.sh)
#   source scripts/setup.sh package   also build the Debian and tar packages (package.sh)
#   source scripts/setup.sh check     also check the installed files and packages (check-package.sh)
#   source scripts/setup.sh bench     also run the benchmarks (bench.sh, bench-start.sh,
#                                     bench/save-and-idle.sh, bench-dialog.sh, with Xvfb and xdotool
#                                     for the figures on X)
#   source scripts/setup.sh portable  also make the portable Linux folder with its own Qt and try it
#                                     (package-portable.sh, check-portable.sh): patchelf, xz, the
#                                     Wayland and image format plugins, mmdebstrap for fresh Debian
#                                     systems, Xvfb and xdotool, Weston, and the user desktop's
#                                     tools
#   source scripts/setup.sh style     the test set and the format, lint and script checkers
#                                     (check-style.sh)
#   source scripts/setup.sh windows   also build the Windows program and run its tests under Wine
#                                     (build-windows.sh): the cross compiler, Wine, dpkg-dev to
#                                     unpack Debian's Qt source, the host Qt tools of the same
#                                     version, the locale data for the Cyrillic run, NSIS for
#                                     the installer, 7-Zip to pack the zip, a virtual X display
#                                     with xdotool for the installer's round trip, and MinGW's
#                                     zlib, linked into the program
#   source scripts/setup.sh orca      also listen to the editor in the Orca screen reader
#                                     (listen-orca.sh): Orca, speech-dispatcher, the AT-SPI bus,
#                                     D-Bus, Xvfb and xdotool
#   source scripts/setup.sh roundtrip also run the emulator round trip (roundtrip.sh): the 68000
#                                     assembler and linker for its ROM, BlastEm, Mednafen, Xvfb
#                                     and xdotool
# With no purpose named it installs the test set, everything building and testing need.
# Installs only what is missing. On a system without apt-get it installs nothing: it looks for
# the tools and libraries instead, goes on when they are there and names what is missing.
set -euo pipefail

setup_purpose=${1:-test}
setup_packages=(cmake ninja-build g++ qt6-base-dev zlib1g-dev fonts-liberation2)
case "$setup_purpose" in
  run) ;;
  test) setup_packages+=(clang libclang-rt-14-dev googletest libgtest-dev) ;;
  package) setup_packages+=(dpkg-dev file) ;;
  check) setup_packages+=(dpkg-dev file desktop-file-utils appstream libxml2-utils shared-mime-info
                          lintian man-db libglib2.0-bin xdg-utils) ;;
  bench) setup_packages+=(libbenchmark-dev valgrind strace xvfb xdotool) ;;
  portable) setup_packages+=(dpkg-dev file binutils patchelf xz-utils qt6-wayland mmdebstrap xvfb
                             xdotool weston libglib2.0-bin shared-mime-info desktop-file-utils) ;;
  style) setup_packages+=(clang libclang-rt-14-dev googletest libgtest-dev clang-format clang-tidy
                          shellcheck) ;;
  windows) setup_packages+=(googletest g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                            libz-mingw-w64-dev wine64 dpkg-dev qt6-base-dev-tools perl xz-utils
                            locales nsis 7zip xvfb xdotool) ;;
  orca) setup_packages+=(orca speech-dispatcher at-spi2-core dbus-bin dbus-daemon xvfb xdotool) ;;
  roundtrip) setup_packages+=(binutils-m68k-linux-gnu blastem mednafen xvfb xdotool) ;;
  *) echo "usage: source scripts/setup.sh" \
       "run|test|package|check|bench|portable|style|windows|orca|roundtrip" >&2
     exit 2 ;;
esac

# Whether CMake finds a package, tried in a throwaway project.
setup_cmake_finds() {
  command -v cmake >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(probe LANGUAGES CXX)\nfind_package(%s)\n' \
    "$1" >"$probe/CMakeLists.txt"
  local found=0
  cmake -S "$probe" -B "$probe/build" >/dev/null 2>&1 || found=1
  rm -rf "$probe"
  return "$found"
}

setup_check_without_apt() {
  local missing=()
  local tool
  for tool in cmake ninja; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  local compiler=${CXX:-c++}
  if ! printf '#if __cplusplus < 202002L\n#error\n#endif\nint main() {}\n' |
      "$compiler" -std=c++20 -x c++ -o /dev/null - >/dev/null 2>&1; then
    missing+=("a C++20 compiler ($compiler)")
  fi
  if ! pkg-config --exists Qt6Widgets 2>/dev/null &&
      ! setup_cmake_finds "Qt6 REQUIRED COMPONENTS Widgets"; then
    missing+=("Qt 6 Widgets (development files)")
  fi
  setup_cmake_finds "ZLIB REQUIRED" || missing+=("zlib (development files)")
  case "$setup_purpose" in
    test | style)
      command -v clang++ >/dev/null 2>&1 || missing+=("clang++ with AddressSanitizer")
      setup_cmake_finds "GTest REQUIRED" || missing+=("GoogleTest")
      setup_cmake_finds "Qt6 REQUIRED COMPONENTS Test" || missing+=("Qt 6 Test") ;;&
    style)
      for tool in clang-format clang-tidy run-clang-tidy shellcheck; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
      done ;;
    package | check)
      for tool in dpkg-shlibdeps dpkg-deb file gzip; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
      done ;;&
    check)
      for tool in desktop-file-validate update-desktop-database appstreamcli xmllint \
          update-mime-database lintian man gio xdg-mime; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
      done ;;
    bench)
      setup_cmake_finds "benchmark REQUIRED" || missing+=("Google Benchmark")
      for tool in valgrind strace Xvfb; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
      done ;;
    portable)
      # The folder is made of Debian's own Qt packages and tried in fresh Debian systems.
      echo "The portable folder needs Debian's apt-get and dpkg." >&2
      exit 1 ;;
    orca)
      for tool in orca speech-dispatcher dbus-run-session Xvfb xdotool; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
      done ;;
    roundtrip)
      for tool in m68k-linux-gnu-as m68k-linux-gnu-ld blastem mednafen script Xvfb xdotool; do
        PATH=$PATH:/usr/games command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
      done ;;
    windows)
      # Debian's own Qt source is what the Windows build starts from.
      echo "The Windows build needs Debian's apt-get and dpkg." >&2
      exit 1 ;;
  esac
  if ((${#missing[@]})); then
    echo "This system has no apt-get, and these are missing; install them (or your system's" >&2
    echo "equivalents) and run this again:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
  fi
}

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
  setup_check_without_apt
else
  setup_missing=()
  for p in "${setup_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
      setup_missing+=("$p")
  done
  if ((${#setup_missing[@]})); then
    setup_sudo=()
    if [ "$(id -u)" -ne 0 ]; then
      command -v sudo >/dev/null 2>&1 ||
        { echo "Installing ${setup_missing[*]} needs root or sudo." >&2; exit 1; }
      setup_sudo=(sudo)
    fi
    echo "Installing: ${setup_missing[*]}"
    "${setup_sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${setup_sudo[@]}" apt-get install -y -qq --no-install-recommends \
      "${setup_missing[@]}"
  fi
fi
