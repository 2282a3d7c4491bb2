# Run by cpack on the folder it has installed into, before it packs the zip or the installer:
# strips the symbols of every program and DLL, and checks that each imports only Windows' own DLLs
# and files of the folder, so the package runs on a bare Windows. CPACK_VARNOK_OBJDUMP and
# CPACK_VARNOK_STRIP name the MinGW tools.
cmake_minimum_required(VERSION 3.25)
set(STAGE ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(OBJDUMP ${CPACK_VARNOK_OBJDUMP})
set(STRIP ${CPACK_VARNOK_STRIP})

# DLLs that are part of Windows itself (shcore.dll since Windows 8.1, which Qt 6 needs anyway).
set(system_dlls
  advapi32.dll authz.dll comctl32.dll comdlg32.dll d3d11.dll d3d12.dll d3d9.dll dwmapi.dll
  dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll mpr.dll msvcrt.dll netapi32.dll
  ntdll.dll ole32.dll oleaut32.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll user32.dll
  userenv.dll uxtheme.dll version.dll winmm.dll ws2_32.dll wtsapi32.dll)

file(GLOB_RECURSE binaries RELATIVE ${STAGE} ${STAGE}/*.exe ${STAGE}/*.com ${STAGE}/*.dll)
set(shipped)
foreach(binary IN LISTS binaries)
  get_filename_component(name ${binary} NAME)
  string(TOLOWER ${name} name)
  list(APPEND shipped ${name})
endforeach()
set(problems)
foreach(binary IN LISTS binaries)
  # All of the symbol table goes: a linked Windows program or DLL is loaded through its import and
  # export tables, and --strip-unneeded would keep a symbol for every function a DLL imports.
  execute_process(COMMAND ${STRIP} --strip-all ${STAGE}/${binary} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${STRIP} could not strip ${binary}")
  endif()
  execute_process(COMMAND ${OBJDUMP} -p ${STAGE}/${binary} OUTPUT_VARIABLE dump
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} could not read ${binary}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" dll "${import}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls AND NOT dll IN_LIST shipped AND NOT dll MATCHES "^api-ms-win-")
      list(APPEND problems "${binary} imports ${dll}")
    endif()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n  " problems)
  message(FATAL_ERROR
    "The ${CPACK_GENERATOR} package would not run on a bare Windows:\n  ${problems}")
endif()

list(LENGTH binaries count)
message(STATUS "${CPACK_GENERATOR}: ${count} programs and DLLs, each importing only Windows' own "
               "DLLs and files installed beside it")
