# 32-bit Windows (x86), cross-compiled with Debian's mingw-w64: cmake --preset windows-x86.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(NUMBREL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Doubles are computed in SSE2 registers, as on x64, not in the 80-bit x87 stack whose extra
# precision would change results. Windows calls into the control with a stack aligned to 4 bytes
# only, so functions that keep SSE values on the stack realign it.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
