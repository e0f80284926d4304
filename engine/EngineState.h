#pragma once
// The expression engine as the engine's own code and the programs built with it see it: the
// public interface, with the error codes and the seam to the function library beside it.

#include "engine/EvalError.h"
#include "engine/FunctionSeam.h"
#include "numbrel/numbrel.h"
