# The Windows packages, made by `cpack` from the one folder the install rules fill: the zip, to
# unpack anywhere, and an installer for the current user alone, built with NSIS (Debian's makensis
# runs on Linux). Included by packaging.cmake before CPack.

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME varnok-editor-${PROJECT_VERSION}-windows-x64)
# The installer's name; set per package by windows_package_names.cmake.
set(CPACK_VARNOK_INSTALLER_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-setup)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/windows_package_names.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/windows_package_rules.cmake)

# The installer is written from the project's own template (cmake/windows/NSIS.template.in): it
# asks for no administrator rights and writes only the current user's folders and registry.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)
set(CPACK_NSIS_PACKAGE_NAME "${VARNOK_DISPLAY_NAME}")
set(CPACK_NSIS_DISPLAY_NAME "${VARNOK_DISPLAY_NAME}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${VARNOK_DISPLAY_NAME}")
# CPack writes the value into its own CMake file, which reads the backslash as an escape again.
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")
# The key of the uninstaller under the user's Uninstall key.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY VarnokSaveStateEditor)
set(CPACK_NSIS_INSTALLED_ICON_NAME varnok-editor.exe)
set(CPACK_NSIS_MUI_ICON ${VARNOK_ICON})
set(CPACK_NSIS_MUI_UNIICON ${VARNOK_ICON})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The installer's own version information, as the program has it (windows_program.cmake).
set(CPACK_VARNOK_WINDOWS_VERSION ${VARNOK_WINDOWS_VERSION})
set(CPACK_VARNOK_COPYRIGHT "${VARNOK_COPYRIGHT}")
# "Open with" for the states: the editor's own ProgID, listed for each extension.
set(CPACK_VARNOK_PROG_ID VarnokSaveStateEditor.State)
set(CPACK_VARNOK_STATE_TYPE "Genecyst save state")
set(CPACK_VARNOK_STATE_EXTENSIONS .gs0 .gs1 .gs2 .gs3 .gs4 .gs5 .gs6 .gs7 .gs8 .gs9)
# Other emulators' names, which their own programs own: the editor only joins "Open with".
set(CPACK_VARNOK_OPEN_WITH_EXTENSIONS .gst .state .mc0 .mc1 .mc2 .mc3 .mc4 .mc5 .mc6 .mc7 .mc8
    .mc9)
set(CPACK_VARNOK_REGISTER_EXTENSIONS "")
set(CPACK_VARNOK_UNREGISTER_EXTENSIONS "")
foreach(extension IN LISTS CPACK_VARNOK_STATE_EXTENSIONS)
  string(APPEND CPACK_VARNOK_REGISTER_EXTENSIONS
         "  !insertmacro RegisterStateExtension ${extension}\n")
endforeach()
foreach(extension IN LISTS CPACK_VARNOK_OPEN_WITH_EXTENSIONS)
  string(APPEND CPACK_VARNOK_REGISTER_EXTENSIONS "  !insertmacro OfferForExtension ${extension}\n")
endforeach()
foreach(extension IN LISTS CPACK_VARNOK_STATE_EXTENSIONS CPACK_VARNOK_OPEN_WITH_EXTENSIONS)
  string(APPEND CPACK_VARNOK_UNREGISTER_EXTENSIONS
         "  !insertmacro UnregisterStateExtension ${extension}\n")
endforeach()
