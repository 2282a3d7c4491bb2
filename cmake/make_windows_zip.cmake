# Puts the Windows program and what it loads into STAGE, strips their symbols, checks that every file imports only
# Windows' own DLLs and files of the zip, and zips STAGE as ZIP.
#   cmake -DFILE_LIST=... -DDOCUMENTS=a|b -DOBJDUMP=... -DSTRIP=... -DSTAGE=... -DZIP=...
#         -P make_windows_zip.cmake
cmake_minimum_required(VERSION 3.25)
include(${FILE_LIST})

# DLLs that are part of Windows itself (shcore.dll since Windows 8.1, which Qt 6 needs anyway).
set(system_dlls
  advapi32.dll authz.dll comctl32.dll comdlg32.dll d3d11.dll d3d12.dll d3d9.dll dwmapi.dll
  dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll mpr.dll msvcrt.dll netapi32.dll
  ntdll.dll ole32.dll oleaut32.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll user32.dll
  userenv.dll uxtheme.dll version.dll winmm.dll ws2_32.dll wtsapi32.dll)

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/platforms ${STAGE}/styles)
file(COPY ${PROGRAM_FILES} DESTINATION ${STAGE})
file(COPY ${PLATFORM_PLUGIN} DESTINATION ${STAGE}/platforms)
file(COPY ${STYLE_PLUGIN} DESTINATION ${STAGE}/styles)
string(REPLACE "|" ";" DOCUMENTS "${DOCUMENTS}")
foreach(document IN LISTS DOCUMENTS)
  # The licence comes with the source; a tree without one ships without it.
  if(EXISTS ${document})
    file(COPY ${document} DESTINATION ${STAGE})
  else()
    message(WARNING "${document} is missing; the zip goes without it")
  endif()
endforeach()

file(GLOB_RECURSE binaries RELATIVE ${STAGE} ${STAGE}/*.exe ${STAGE}/*.dll)
set(shipped)
foreach(binary IN LISTS binaries)
  get_filename_component(name ${binary} NAME)
  string(TOLOWER ${name} name)
  list(APPEND shipped ${name})
endforeach()
set(problems)
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${STRIP} --strip-unneeded ${STAGE}/${binary} RESULT_VARIABLE failed)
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
  message(FATAL_ERROR "The zip would not run on a bare Windows:\n  ${problems}")
endif()

get_filename_component(stage_parent ${STAGE} DIRECTORY)
get_filename_component(stage_name ${STAGE} NAME)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${stage_name}
                WORKING_DIRECTORY ${stage_parent} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Could not write ${ZIP}")
endif()
list(LENGTH binaries count)
message(STATUS "${ZIP}: ${count} programs and DLLs, each importing only Windows' own DLLs and "
               "files of the zip")
