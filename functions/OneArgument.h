#pragma once
// The 31 functions of one argument and the factorial that "perm" and "comb" share.

#include "engine/Lexical.h"
#include "functions/FunctionCall.h"

namespace numbrel {

/// Applies function to value when it is one of the one-argument functions and returns true;
/// returns false and leaves value alone for any other function. A domain error (code 5) leaves
/// value as it was, except for "fac", whose result is then 0.
bool ApplyOneArgumentFunction(FunctionId function, double& value, FunctionCall& call);

/// Returns 1 * 2 * ... * x, multiplied in increasing order as r := i * r. A negative or
/// fractional x is a domain error (code 5) with the result 0; x beyond the 32-bit range or a
/// partial product beyond the double range overflows.
double Factorial(double x, FunctionCall& call);

}  // namespace numbrel
