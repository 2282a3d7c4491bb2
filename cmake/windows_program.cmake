# The editor as a Windows program: a GUI-subsystem .exe carrying its icon, version information
# and manifest, and the install rules for every DLL it loads, which the zip and the installer
# pack.

enable_language(RC)

# The icon is drawn by the program's own icon code. Cross-building, that takes render_icons built
# for the build machine (scripts/build-windows.sh builds one); otherwise the project's own.
set(VARNOK_RENDER_ICONS "" CACHE FILEPATH "render_icons built for the build machine")
set(icon ${CMAKE_CURRENT_BINARY_DIR}/varnok-editor.ico)
if(VARNOK_RENDER_ICONS)
  set(render_icons ${VARNOK_RENDER_ICONS})
elseif(CMAKE_CROSSCOMPILING)
  set(render_icons ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:render_icons>)
else()
  set(render_icons $<TARGET_FILE:render_icons>)
endif()
add_custom_command(OUTPUT ${icon}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${render_icons} --ico ${icon}
  DEPENDS $<IF:$<BOOL:${VARNOK_RENDER_ICONS}>,${VARNOK_RENDER_ICONS},render_icons>
  COMMENT "Drawing the editor's icon"
  VERBATIM)
# The program is made in another folder, which sees this folder's commands only through a target.
add_custom_target(varnok_editor_icon DEPENDS ${icon})

set(VARNOK_ICON ${icon})
string(SUBSTRING ${VARNOK_RELEASE_DATE} 0 4 VARNOK_RELEASE_YEAR)
# The program and its installer carry the same version information.
set(VARNOK_COPYRIGHT "Copyright (c) ${VARNOK_RELEASE_YEAR} ${VARNOK_VENDOR}")
set(VARNOK_WINDOWS_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
string(REPLACE . , VARNOK_WINDOWS_VERSION_RC ${VARNOK_WINDOWS_VERSION})
# The manifest's assembly version comes from the project's version, as the version resource's does.
set(VARNOK_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/varnok-editor.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/varnok-editor.manifest.in ${VARNOK_MANIFEST} @ONLY)
set(VARNOK_RESOURCES ${CMAKE_CURRENT_BINARY_DIR}/varnok-editor.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/varnok-editor.rc.in ${VARNOK_RESOURCES} @ONLY)

# varnok_windows_program(TARGET): makes TARGET a Windows program as the editor is, GUI subsystem,
# icon, version information and manifest; the bench's start programs are made the same way.
function(varnok_windows_program target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_sources(${target} PRIVATE ${VARNOK_RESOURCES})
  set_source_files_properties(${VARNOK_RESOURCES} TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS "${VARNOK_ICON};${VARNOK_MANIFEST}")
  add_dependencies(${target} varnok_editor_icon)
endfunction()
varnok_windows_program(varnok-editor)

# --- What the zip and the installer hold ---
# The program with what a Qt Widgets program needs beside it (windows_runtime.cmake), the players'
# read-me and the licence, all installed into one folder. `cpack` packs that tree as the zip and as
# the installer (cmake/packaging.cmake), by the rules of windows_package_rules.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/windows_runtime.cmake)
varnok_install_windows_runtime(varnok-editor ${CMAKE_INSTALL_BINDIR})

# Plain text with CR LF line ends, which every Windows editor shows as lines; the developers'
# README.md stays with the source.
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README.txt.in
               ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt CONTENT "${licence}" @ONLY
     NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
        DESTINATION ${CMAKE_INSTALL_BINDIR})
