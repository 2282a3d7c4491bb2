# Packages made with cpack from a release build: `cpack -G DEB` and `cpack -G TGZ` on Linux,
# the zip and the installer on Windows (windows_packages.cmake).
# They hold what `cmake --install` installs, under /usr for the Debian package.

set(CPACK_PACKAGE_NAME varnok-editor)
set(CPACK_PACKAGE_VENDOR "${VARNOK_VENDOR}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
"A small desktop editor for the party of the role-playing game Varnok, as an
emulator records it in a save state (Genecyst and its kin, RetroArch, BlastEm,
Mednafen, Helios). Each of the 30
characters has a page with its name, class, level, paired values, items, magic
and ailments; the party's money can be set to its maximum. Only the party block
and the money bytes are written back; every other byte of the state is kept.")
set(CPACK_PACKAGE_CONTACT "${VARNOK_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/[.]git")

if(NOT WIN32)
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNOK_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION editors)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries' packages come from dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Metric-compatible stand-ins for Arial and Courier New keep the window's layout; Qt's own
  # Wayland platform plugin is loaded at run time, so no library names it.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-wayland")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

if(WIN32 AND VARNOK_BUILD_UI)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_packages.cmake)
endif()

include(CPack)
