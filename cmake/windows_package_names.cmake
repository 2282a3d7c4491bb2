# Read by cpack for each package it makes: the zip keeps the package's name, the installer is
# named as an installer.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_VARNOK_INSTALLER_FILE_NAME})
endif()
