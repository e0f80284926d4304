#pragma once
// The twelve functions that work on the whole argument list.

#include <vector>

#include "engine/FunctionSeam.h"
#include "engine/Lexical.h"
#include "functions/FunctionCall.h"

namespace numbrel {

/// Replaces value by the result of function over items when function is one of the list
/// functions ("round", "iif", "perm", "comb", "short", "mean", "cov", "std", "prod", "sum",
/// "max", "min") and returns true; returns false and leaves value alone otherwise. The items
/// are the 15-digit values of the arguments; a wrong argument count or an argument outside the
/// domain is error code 5 with the result each function states.
bool ApplyListFunction(FunctionId function, const ArgumentList& items, double& value,
                       FunctionCall& call);

}  // namespace numbrel
