#pragma once
// The function library that the fuzz targets hand to their engines: the standard functions when
// the build has them, none otherwise (function calls then keep their argument's value).

#include "engine/FunctionSeam.h"

#if NUMBREL_FUZZ_HAS_FUNCTIONS
#include "functions/Functions.h"
#endif

namespace numbrel::fuzz {

inline const FunctionDispatcher* FuzzFunctions() {
#if NUMBREL_FUZZ_HAS_FUNCTIONS
  return &StandardFunctions();
#else
  return nullptr;
#endif
}

}  // namespace numbrel::fuzz
