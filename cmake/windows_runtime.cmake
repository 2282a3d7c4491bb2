# What a Qt Widgets program needs beside it to run on a bare Windows, as one rule for every program
# packed for Windows (the editor, and the bare window the bench weighs its zip against):
#  - the DLLs of the Qt modules it links, as its link closure names them;
#  - the one platform plugin a window on Windows needs, and the native style a Widgets program
#    draws with (without it, Qt falls back to its plain "windows" style);
#  - the GCC runtime, which the program and the Qt DLLs share.
# Qt's image format plugins are left out: neither program reads a picture from a file, the icon is
# drawn in code. Windows finds a program's DLLs in its own folder, so all of it goes beside it.

find_package(Qt6 REQUIRED COMPONENTS Widgets)

# varnok_install_windows_runtime(PROGRAM DESTINATION): installs what PROGRAM needs into DESTINATION,
# the folder PROGRAM itself is installed into.
function(varnok_install_windows_runtime program destination)
  set(gcc_runtime)
  foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
      message(FATAL_ERROR "The compiler does not know where ${dll} is")
    endif()
    list(APPEND gcc_runtime ${found})
  endforeach()
  install(FILES $<TARGET_RUNTIME_DLLS:${program}> ${gcc_runtime} DESTINATION ${destination})
  install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
          DESTINATION ${destination}/platforms)
  install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION ${destination}/styles)
endfunction()
