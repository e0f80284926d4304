#pragma once
// Sine, cosine, tangent and cotangent with quasi-exact results at multiples of a quarter turn.

#include "engine/Lexical.h"
#include "functions/Trap.h"

namespace numbrel {

// Pi is the language's pi (engine/Lexical.h): the value of the text the constant pi is
// replaced by, not the full-precision constant.
static_assert(Pi == 3.14159265358979);

/// Each function first looks at x rounded to 15 significant digits (the value of its result
/// text). Within 1e-7 half turns of a multiple of pi/2 it gives an exact 0, or at a pole
/// +InfValue or -InfValue; anywhere else it computes the function of the unrounded x. A count
/// of half turns beyond the 32-bit range overflows.
double QuasiExactSin(double x, Trap& trap);
double QuasiExactCos(double x, Trap& trap);
double QuasiExactTan(double x, Trap& trap);
/// The cotangent, computed as 1 / tan(x) away from those points.
double QuasiExactCot(double x, Trap& trap);

}  // namespace numbrel
