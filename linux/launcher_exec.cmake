# Run when installing: writes the launcher entry with the program's absolute path where it is
# being installed, so the launcher starts it whether or not that folder is on PATH. The prefix is
# known only now (`cmake --install --prefix` may name another than the one configured).
# Expects TEMPLATE, OUTPUT, BINDIR and the template's other @ variables.

# CPack's archives are installed into a staging folder and can be unpacked anywhere: their
# launcher finds the program on PATH. Its Debian package installs with DESTDIR, under /usr.
if(CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  set(program "${VARNOK_EXECUTABLE}")
elseif(IS_ABSOLUTE "${BINDIR}")
  set(program "${BINDIR}/${VARNOK_EXECUTABLE}")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${BINDIR}/${VARNOK_EXECUTABLE}")
endif()

# A path with a character the launcher's command line reserves goes in double quotes, with \, ",
# ` and $ escaped; a backslash is written twice more, as every backslash of an entry's value is.
if(program MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\\\\\" program "${program}")
  string(REPLACE "\"" "\\\\\"" program "${program}")
  string(REPLACE "`" "\\\\`" program "${program}")
  string(REPLACE "$" "\\\\$" program "${program}")
  set(program "\"${program}\"")
endif()
set(VARNOK_LAUNCH_COMMAND "${program}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
