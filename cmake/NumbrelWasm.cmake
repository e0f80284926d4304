# The WebAssembly build with emscripten (preset wasm).
#
# Exceptions are WebAssembly exceptions (-fwasm-exceptions): the evaluator's depth limit unwinds
# with one, and emscripten's JavaScript-based emulation is slower and larger. The optimization
# level stays -O2 (the preset): -Oz links less accurate pow and log, which would change results.
# node runs the unit tests (CMAKE_CROSSCOMPILING_EMULATOR, set by the preset).

add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
