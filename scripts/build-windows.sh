#!/usr/bin/env bash
# Builds the editor as a 64-bit Windows program with MinGW-w64 and packs it as a zip and as an
# installer (cpack, with NSIS), both in build/windows/packages/.
#
# Qt for Windows is built here from Debian's own qtbase source of the installed Qt version, once,
# into a cache outside the work tree (${XDG_CACHE_HOME:-~/.cache}/varnok-editor), keyed on the Qt
# version and a hash of its configure options and the toolchain file; GoogleTest for Windows goes
# into the same cache. Later runs reuse both and only build the editor.
#
#   scripts/build-windows.sh          build Qt and GoogleTest if needed, the editor, the zip and
#                                     the installer
#   scripts/build-windows.sh --deps   only build Qt and GoogleTest if needed
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

only_deps=0
[ "${1:-}" = --deps ] && only_deps=1

source scripts/setup.sh windows

toolchain=$repo/cmake/mingw-w64-x86_64.cmake
triplet=x86_64-w64-mingw32
cache=${XDG_CACHE_HOME:-$HOME/.cache}/varnok-editor
mkdir -p "$cache"
jobs=$(nproc)

scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT

hash_of() { sha256sum | cut -c1-12; }
now() { date +%s; }

# --- Qt ---------------------------------------------------------------------------------------
qt_source_package=$(dpkg-query -W -f='${source:Package}' qt6-base-dev)
qt_source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
qt_version=${qt_source_version%%+*}
qt_version=${qt_version#*:}
host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake

# Only Core, Gui, Widgets and Test are needed. Qt's bundled copies of zlib, png, freetype,
# harfbuzz, pcre2 and double-conversion go inside its own DLLs, so the zip holds no third-party
# DLL. Debian's tarball drops the Wintab sources, hence no tablet events; without Direct2D,
# Qt 6.4 does not build the DirectWrite 3 font database its windows plugin would link; with
# OpenGL off, the windows plugin only builds once dynamic OpenGL is off as well. The GCC
# runtime stays shared: the Qt DLLs and the program must share one libstdc++.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_jpeg=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_directwrite3=OFF -DFEATURE_dynamicgl=OFF
  -DFEATURE_static_runtime=OFF
)
qt_key=$( { printf '%s\n' "$qt_source_version" "${qt_options[@]}"; cat "$toolchain"; } | hash_of)
qt_prefix=$cache/qt-$qt_version-$qt_key

# Gets Debian's source of qtbase, with Debian's patches applied, into $1. The deb-src entries are
# derived from the system's own apt sources and live, with their package lists, in a temporary
# folder: the system's apt configuration is never touched.
fetch_qt_source() {
  local work=$1 apt_dir=$1/apt
  mkdir -p "$apt_dir"/lists/partial "$apt_dir"/sources.list.d "$apt_dir"/cache/archives/partial
  : >"$apt_dir"/sources.list
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >>"$apt_dir"/sources.list
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/I' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  local apt_options=(
    -o Dir::Etc::SourceList="$apt_dir"/sources.list
    -o Dir::Etc::SourceParts="$apt_dir"/sources.list.d
    -o Dir::State::Lists="$apt_dir"/lists
    -o Dir::Cache="$apt_dir"/cache
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
    -o APT::Sandbox::User=root
  )
  apt-get "${apt_options[@]}" -qq update
  (cd "$work" && apt-get "${apt_options[@]}" -qq source "$qt_source_package=$qt_source_version")
}

build_qt() {
  local started work
  started=$(now)
  work=$(mktemp -d "$cache/qt-build.XXXXXX")
  scratch+=("$work")
  echo "Building Qt $qt_version for Windows into $qt_prefix (once; later runs reuse it)"
  fetch_qt_source "$work"
  local source
  source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "qt6-base-*" | head -n1)
  [ -n "$source" ] || { echo "apt-get source gave no qtbase folder" >&2; return 1; }
  rm -rf "$qt_prefix.partial"
  cmake -G Ninja -S "$source" -B "$work/build" -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix.partial" \
    "${qt_options[@]}" >"$work/configure.log" 2>&1 \
    || { tail -n 60 "$work/configure.log" >&2; return 1; }
  cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 \
    || { grep -m 20 -A 6 'error:' "$work/build.log" >&2 || tail -n 60 "$work/build.log" >&2; return 1; }
  cmake --install "$work/build" >/dev/null
  # A build cut short leaves only the .partial folder, so the cache never holds half a Qt.
  mv "$qt_prefix.partial" "$qt_prefix"
  echo "Qt built in $(( $(now) - started )) s"
}

[ -f "$qt_prefix/lib/cmake/Qt6/Qt6Config.cmake" ] || build_qt

# --- GoogleTest -------------------------------------------------------------------------------
gtest_source=/usr/src/googletest
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
gtest_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON)
gtest_key=$( { printf '%s\n' "$gtest_version" "${gtest_options[@]}"; cat "$toolchain"; } | hash_of)
gtest_prefix=$cache/googletest-${gtest_version%%-*}-$gtest_key

build_gtest() {
  local work
  work=$(mktemp -d "$cache/googletest-build.XXXXXX")
  scratch+=("$work")
  echo "Building GoogleTest for Windows into $gtest_prefix"
  rm -rf "$gtest_prefix.partial"
  if ! { cmake -G Ninja -S "$gtest_source" -B "$work" -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_INSTALL_PREFIX="$gtest_prefix.partial" "${gtest_options[@]}" >"$work.log" 2>&1 &&
      cmake --build "$work" --parallel "$jobs" >>"$work.log" 2>&1 &&
      cmake --install "$work" >>"$work.log" 2>&1; }; then
    tail -n 40 "$work.log" >&2
    rm -f "$work.log"
    return 1
  fi
  rm -f "$work.log"
  mv "$gtest_prefix.partial" "$gtest_prefix"
}

[ -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ] || build_gtest
((only_deps)) && exit 0

# --- The editor -------------------------------------------------------------------------------
# The icon tool runs at build time, so it is built for this machine with the host's Qt.
host_build=$repo/build/windows-host
cmake -G Ninja -S "$repo" -B "$host_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$host_build" --target render_icons

build=$repo/build/windows
mingw_runtime=$(dirname "$("$triplet-g++-posix" -print-file-name=libstdc++-6.dll)")
cmake -G Ninja -S "$repo" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DVARNOK_WERROR=ON \
  -DCMAKE_PREFIX_PATH="$qt_prefix;$gtest_prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
  -DVARNOK_RENDER_ICONS="$host_build/tools/render_icons" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$repo/scripts/wine-run.sh;--prefix;$build/wine;--path;$qt_prefix/bin;--path;$mingw_runtime;--path;/usr/$triplet/lib" \
  >/dev/null
cmake --build "$build" --parallel "$jobs"
cmake --build "$build" --target package
