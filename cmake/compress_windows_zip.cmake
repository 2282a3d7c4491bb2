# Run by cpack after it has made each Windows package: packs the zip again, from the same folder
# and with the same entries, by 7-Zip at its best Deflate: the highest level, the longest match
# (258 bytes) and the most passes (15). That takes about 4 % off the size cpack's own Deflate
# gives; the zip stays Deflate, which Windows' own Explorer and every unzip program read, where
# Deflate64, BZip2 and LZMA are not read everywhere. CPACK_VARNOK_7ZIP names 7-Zip's program.
cmake_minimum_required(VERSION 3.25)
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()

# The zip's entries are named from the folder cpack installed into, its parent being their root.
get_filename_component(folder ${CPACK_TEMPORARY_INSTALL_DIRECTORY} NAME)
get_filename_component(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY} DIRECTORY)
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${zip} NAME)
  set(repacked ${root}/7zip-${name})
  file(REMOVE ${repacked})
  execute_process(
    COMMAND ${CPACK_VARNOK_7ZIP} a -bd -bso0 -bsp0 -tzip -mm=Deflate -mx=9 -mfb=258 -mpass=15
            -mtc=off ${repacked} ${folder}/*
    WORKING_DIRECTORY ${root} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CPACK_VARNOK_7ZIP} could not pack ${name}")
  endif()
  file(SIZE ${zip} before)
  file(SIZE ${repacked} after)
  file(RENAME ${repacked} ${zip})
  message(STATUS "${name}: ${before} bytes as cpack packed it, ${after} bytes by 7-Zip")
endforeach()
