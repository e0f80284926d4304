# 64-bit Windows (x64), cross-compiled with Debian's mingw-w64: cmake --preset windows-x64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(NUMBREL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
