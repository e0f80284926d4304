# The WebAssembly build with emscripten (preset wasm).
#
# Exceptions are WebAssembly exceptions (-fwasm-exceptions): the evaluator's depth limit unwinds
# with one, and emscripten's JavaScript-based emulation is slower and larger. The optimization
# level stays -O2 (the preset): -Oz links less accurate pow and log, which would change results.

add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

if(NUMBREL_BUILD_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources, compiled for WebAssembly like the code it tests; node runs
  # the tests (CMAKE_CROSSCOMPILING_EMULATOR, set by the preset).
  set(NUMBREL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (libgtest-dev)")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${NUMBREL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(library IN ITEMS gtest gtest_main)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
  include(GoogleTest)
endif()

add_subdirectory(common)
add_subdirectory(engine)
add_subdirectory(functions)
if(EXISTS ${PROJECT_SOURCE_DIR}/web/wasm/CMakeLists.txt)
  add_subdirectory(web/wasm)
endif()
