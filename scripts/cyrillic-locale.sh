#!/usr/bin/env bash
# Sourced by the scripts that run Windows programs at the Cyrillic code page 1251. Wine takes the
# Windows code page from LC_ALL and the encoding of Unix file names from the C library's locale,
# so ru_RU.UTF-8 must be compiled; it goes into the cache, not into the system's locales.
#   cyrillic_locales   compiles ru_RU.UTF-8 once and sets cyrillic_locpath, the LOCPATH to run
#                      with LC_ALL=ru_RU.UTF-8
cyrillic_locales() {
  # shellcheck disable=SC2034  # read by the script that sourced this one
  cyrillic_locpath=${XDG_CACHE_HOME:-$HOME/.cache}/varnok-editor/locale
  if [ ! -d "$cyrillic_locpath/ru_RU.UTF-8" ]; then
    mkdir -p "$cyrillic_locpath"
    localedef -i ru_RU -f UTF-8 "$cyrillic_locpath/ru_RU.UTF-8"
  fi
}
