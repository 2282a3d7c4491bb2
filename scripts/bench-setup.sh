#!/usr/bin/env bash
# Installs what the benchmarks need beyond scripts/setup.sh. Sourced by bench.sh and
# bench-start.sh; installs only what is missing.
bench_packages=(libbenchmark-dev valgrind)
bench_missing=()
for p in "${bench_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || bench_missing+=("$p")
done
if ((${#bench_missing[@]})); then
  bench_sudo=()
  [ "$(id -u)" -ne 0 ] && bench_sudo=(sudo)
  echo "Installing: ${bench_missing[*]}"
  "${bench_sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${bench_sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${bench_missing[@]}"
fi
