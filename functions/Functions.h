#pragma once
// The function library of the expression language.
//
// StandardFunctions() (declared with the public interface in numbrel/numbrel.h) returns the
// dispatcher of the language's 43 functions; the random generator it drives is the engine's
// RandomState. Each call runs in this order: with exactly one argument, the one-argument
// functions; then, for any count, the list functions; a name that matches neither leaves the
// value. A failure of a primitive operation (or a call before any argument list exists) reports
// error code 6 for an overflow and 9 otherwise and leaves the value exactly as it came in;
// otherwise the result is rounded to ApproximateBit places when that lies in 0 to 22.

#include "engine/FunctionSeam.h"
#include "numbrel/numbrel.h"
