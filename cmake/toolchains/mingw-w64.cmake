# The part of the Windows cross toolchains that both architectures share; the file for each
# architecture sets NUMBREL_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR and includes this one.
#
# Compilers: Debian's mingw-w64 GCC with the POSIX thread model (std::thread and std::mutex work).
# Everything of the compiler's own runtime (libgcc, libstdc++, winpthreads) is linked statically,
# so that a program or the control file imports nothing but system DLLs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${NUMBREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NUMBREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${NUMBREL_MINGW_TRIPLE}-windres)
set(NUMBREL_WIDL ${NUMBREL_MINGW_TRIPLE}-widl CACHE STRING "The IDL compiler for this target")

set(CMAKE_FIND_ROOT_PATH /usr/${NUMBREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(numbrel_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${numbrel_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${numbrel_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${numbrel_static_runtime}")

# Tests and other build-time runs of target programs go through wine (with a timeout).
get_filename_component(numbrel_source_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${numbrel_source_root}/tools/windows/wine-run")
