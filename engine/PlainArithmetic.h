#pragma once
// The quick lane of the evaluation: a line of plain arithmetic (numbers, "+", "-", "*", "/",
// "^", groups and spaces) is read and computed in one pass, without rewriting or tokens.

#include <cstdint>
#include <string_view>

namespace numbrel {

/// Computes a plain arithmetic line exactly as the rewriting and the evaluator would: a sign
/// that begins the text or a group stands after a "0", a sign before an operand applies to that
/// operand first, "^" associates to the left, and with rounding on (approximateBit 0..22) every
/// operator's result is rounded. Returns false, having changed nothing, whenever the line is
/// anything else or its evaluation would raise an error: the caller then takes the full path,
/// which decides and reports it.
bool TryEvaluatePlainArithmetic(std::u16string_view text, std::int32_t approximateBit, double& value);

}  // namespace numbrel
