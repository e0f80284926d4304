#pragma once
// The power operation, shared by "^" and every function that squares.

namespace numbrel {

/// Returns base to the power exponent as the C library's pow computes it at run time, with its
/// IEEE infinities and not-a-numbers; never fails. The exponent is opaque to the compiler, so a
/// constant 2 is never turned into base * base: the two round differently where the exact
/// square lies halfway between two doubles, and a square must equal what "^2" gives.
double Power(double base, double exponent);

}  // namespace numbrel
