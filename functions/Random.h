#pragma once
// The random numbers of "rnd".

#include "engine/FunctionSeam.h"

namespace numbrel {

/// Returns the random number for argument x, 0 <= r < 1, from the generator in state:
/// x < 0 restarts the sequence from a seed derived from x and returns its first number (the
/// same x always gives the same number); x = 0 returns the most recently produced number again
/// (0 while none has been produced); any other x returns the next number. A state that was
/// never seeded starts from a fixed seed, so every new engine produces the same sequence.
double NextRandom(RandomState& state, double x);

}  // namespace numbrel
