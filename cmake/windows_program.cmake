# The editor as a Windows program: a GUI-subsystem .exe carrying its icon, version information
# and manifest, and the install rules for every DLL it loads, which the zip and the installer
# pack.

enable_language(RC)
set_target_properties(varnok-editor PROPERTIES WIN32_EXECUTABLE ON)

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
add_dependencies(varnok-editor varnok_editor_icon)

set(VARNOK_ICON ${icon})
string(SUBSTRING ${VARNOK_RELEASE_DATE} 0 4 VARNOK_RELEASE_YEAR)
# The manifest's assembly version comes from the project's version, as the version resource's does.
set(VARNOK_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/varnok-editor.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/varnok-editor.manifest.in ${VARNOK_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/varnok-editor.rc.in
               ${CMAKE_CURRENT_BINARY_DIR}/varnok-editor.rc @ONLY)
target_sources(varnok-editor PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/varnok-editor.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/varnok-editor.rc PROPERTIES
  OBJECT_DEPENDS "${icon};${VARNOK_MANIFEST}")

# --- What the zip and the installer hold ---
# The program, Qt's three DLLs with the windows platform and style plugins, the GCC runtime DLLs,
# the players' read-me and the licence, all installed into one folder, where Windows looks for a
# program's DLLs. `cpack` packs that tree as the zip and as the installer (cmake/packaging.cmake);
# before packing, every file's imports are checked against Windows' own DLLs and the files
# installed beside it, so both run on a bare Windows.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
set(runtime_dlls)
foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "The compiler does not know where ${dll} is")
  endif()
  list(APPEND runtime_dlls ${found})
endforeach()
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
              ${runtime_dlls}
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
        DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>
        DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)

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

find_program(VARNOK_OBJDUMP NAMES ${VARNOK_MINGW_TRIPLET}-objdump x86_64-w64-mingw32-objdump
             objdump REQUIRED)
find_program(VARNOK_STRIP NAMES ${VARNOK_MINGW_TRIPLET}-strip x86_64-w64-mingw32-strip strip
             REQUIRED)
