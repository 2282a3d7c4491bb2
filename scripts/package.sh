#!/usr/bin/env bash
# Builds the release preset and makes the packages with cpack: a Debian package (its
# dependencies from dpkg-shlibdeps) and a tar archive. Prints the path of each package.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh package

cmake --preset release >/dev/null
cmake --build --preset release
packages=build/release/packages
rm -rf "$packages"
(cd build/release && cpack -G DEB >/dev/null && cpack -G TGZ >/dev/null)
find "$(pwd)/$packages" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.tar.gz' \) | sort
