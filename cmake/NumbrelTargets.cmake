# Shared settings for every Numbrel target.

# numbrel_setup_target(<target> [PRIVATE_STANDARD]): C++20, the project's warnings, and the
# sanitizers when asked. PRIVATE_STANDARD keeps C++20 to the target's own sources, for a library
# whose interface is a C header: its consumers choose their own standard.
function(numbrel_setup_target target)
  cmake_parse_arguments(ARG "PRIVATE_STANDARD" "" "" ${ARGN})
  if(ARG_PRIVATE_STANDARD)
    target_compile_features(${target} PRIVATE cxx_std_20)
  else()
    target_compile_features(${target} PUBLIC cxx_std_20)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion)
    if(NUMBREL_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

# numbrel_setup_library_objects(<target>): the objects of the engine library. Only what the public
# header marks NUMBREL_API is visible outside the shared library.
function(numbrel_setup_library_objects target)
  numbrel_setup_target(${target})
  numbrel_setup_library_interface(${target})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# numbrel_setup_library_interface(<target>): what a target built from those objects gives the
# code in this tree: the repository root and the public headers.
function(numbrel_setup_library_interface target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                              $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
endfunction()

if(NUMBREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# numbrel_add_test(<name> SOURCES <files...> LIBS <libs...>): one GoogleTest executable,
# registered with CTest test by test.
function(numbrel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  numbrel_setup_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(EMSCRIPTEN)
    # node runs the test: its exit status is the test's, and big tables may grow the memory.
    target_link_options(${name} PRIVATE -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # A cross-built test runs under the emulator (wine, or node for WebAssembly), whose start
    # costs far more than a test case: each executable is one test, and its output names the
    # failing cases.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "NUMBREL_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                         TIMEOUT 600)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "NUMBREL_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endif()
endfunction()
