#pragma once
// The full way of one expression, by itself: the rewriting, the tokens and the eleven-level
// evaluator on a fresh variable table, without functions. It is what the quick lane for plain
// arithmetic is checked against.

#include <cstdint>
#include <string_view>

namespace numbrel {

struct FullEvaluation {
  /// True when any step raised an error, text was left over, or the value is NaN.
  bool Raised = false;
  double Value = 0;
};

/// Evaluates text (a normalized line without its comment) the full way.
FullEvaluation EvaluateInFull(std::u16string_view text, std::int32_t approximateBit);

}  // namespace numbrel
