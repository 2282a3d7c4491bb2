#!/usr/bin/env bash
# Fails when a C++ file is not as .clang-format lays it out, when clang-tidy finds anything in the
# editor's own code (savestate/, rules/, ui/, app/; the checks are in .clang-tidy), or when a
# script has a shellcheck finding. clang-tidy reads the sanitize build's compile_commands.json;
# after scripts/test.sh the build step here has nothing to do.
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
shellcheck "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts without findings"

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
run-clang-tidy -quiet -j "$(nproc)" -p build/sanitize "^$PWD/(savestate|rules|ui|app)/"
echo "clang-tidy: no findings"
