#!/usr/bin/env bash
# Checks a portable folder as scripts/package-portable.sh makes it, so that it starts on any
# Linux with glibc 2.35 and libstdc++ of GCC 12 or later:
#   - no ELF file needs a newer glibc or libstdc++ symbol version (objdump -T);
#   - lib/ holds no library the host list leaves to the system;
#   - every library an ELF file names is in lib/ or in the host list, and ldd finds every library
#     it loads, each of lib/ in lib/.
#   scripts/check-portable-folder.sh FOLDER HOST_LIBRARIES
set -euo pipefail
[ "$#" -eq 2 ] || { echo "usage: $0 FOLDER HOST_LIBRARIES" >&2; exit 2; }
folder=$(readlink -f "$1")
mapfile -t host_libraries < <(awk '!/^#/ && NF { print $1 }' "$2")

# The oldest systems the folder is for: Ubuntu 22.04's glibc, GCC 12's libstdc++.
declare -A newest=([GLIBC]=2.35 [GLIBCXX]=3.4.30 [CXXABI]=1.3.13)

# shellcheck source=scripts/lib/checks.sh
source "$(dirname "$0")/lib/checks.sh"
left_to_host() {
  local pattern
  for pattern in "${host_libraries[@]}"; do
    # shellcheck disable=SC2053 # the list holds patterns
    [[ $1 == $pattern ]] && return 0
  done
  return 1
}
newer() { [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$1" ]; }

elf_files=()
while IFS= read -r -d '' file; do
  cmp -s -n 4 "$file" <(printf '\177ELF') && elf_files+=("$file")
done < <(find "$folder" -type f -print0 | sort -z)
((${#elf_files[@]})) || fail "no ELF file in $folder"

floor=0
for file in "${elf_files[@]}"; do
  name=${file#"$folder"/}
  for family in "${!newest[@]}"; do
    needed=$(objdump -T "$file" | awk '/\*UND\*/' | grep -o "${family}_[0-9.]*" |
      sed "s/^${family}_//" | sort -uV | tail -n 1 || true)
    [ -n "$needed" ] || continue
    newer "$needed" "${newest[$family]}" && fail "$name needs ${family}_$needed"
    [ "$family" = GLIBC ] && newer "$needed" "$floor" && floor=$needed
  done

  while read -r library; do
    [ -e "$folder/lib/$library" ] || left_to_host "$library" ||
      fail "$name needs $library, which is neither in lib/ nor left to the system"
  done < <(objdump -p "$file" | awk '$1 == "NEEDED" { print $2 }')
  # What the system's own libraries need in turn comes from the system too; a library of the
  # folder must be taken from the folder.
  ldd_output=$(ldd "$file" 2>&1) || { fail "ldd cannot read $name: $ldd_output"; continue; }
  while read -r library arrow path _; do
    [ "$arrow" = "=>" ] || continue
    if [ "$path" = not ]; then
      fail "$name needs $library, and ldd finds it nowhere"
    elif [ -e "$folder/lib/$library" ] &&
        [ "$(readlink -f "$path")" != "$folder/lib/$library" ]; then
      fail "$name takes $library from $path instead of the folder's lib/"
    fi
  done <<<"$ldd_output"
done

for library in "$folder"/lib/*; do
  left_to_host "$(basename "$library")" &&
    fail "lib/$(basename "$library") is bundled, but the system provides it"
done

if ((failures)); then
  echo "$failures check(s) of $folder failed." >&2
  exit 1
fi
echo "$folder: ${#elf_files[@]} ELF files need glibc $floor at most and only libraries of the" \
  "folder and of the system's list."
