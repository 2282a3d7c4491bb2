# How a Windows program's folder is packed, the same for the editor's zip and installer and for
# the bare window the bench weighs the zip against: before packing, every program and DLL in it is
# stripped of its symbols and its imports are checked (check_windows_files.cmake); after, the zip
# is packed again by 7-Zip at its best Deflate (compress_windows_zip.cmake). Included before CPack.

find_program(VARNOK_OBJDUMP NAMES ${VARNOK_MINGW_TRIPLET}-objdump x86_64-w64-mingw32-objdump
             objdump REQUIRED)
find_program(VARNOK_STRIP NAMES ${VARNOK_MINGW_TRIPLET}-strip x86_64-w64-mingw32-strip strip
             REQUIRED)
# Debian 12 names 7-Zip's own program 7zz; later releases also call it 7z.
find_program(VARNOK_7ZIP NAMES 7zz 7z REQUIRED)

set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/check_windows_files.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_windows_zip.cmake)
set(CPACK_VARNOK_OBJDUMP ${VARNOK_OBJDUMP})
set(CPACK_VARNOK_STRIP ${VARNOK_STRIP})
set(CPACK_VARNOK_7ZIP ${VARNOK_7ZIP})
