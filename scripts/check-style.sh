#!/usr/bin/env bash
# Fails when a C++ file is not as .clang-format lays it out or a script has a shellcheck finding.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh style

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}"
echo "clang-format: ${#sources[@]} files as laid out"

# Every script, named by its first line so a new one is checked without being listed here.
scripts=()
while IFS= read -r file; do
  head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b' && scripts+=("$file")
done < <(git ls-files)
shellcheck -x "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts without findings"
