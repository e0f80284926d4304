#pragma once
// The seam between the evaluator and the function library: what a function call is given.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/Conversions.h"
#include "engine/EvalError.h"
#include "engine/Lexical.h"

namespace numbrel {

/// One item of the argument list: the value of an item of the most recently finished comma
/// expression as its 15-digit text reads back.
/// - Ok: Value is that number.
/// - Overflow: the text lies beyond the double range; Value is the infinity of its sign.
/// - Failure: the item was infinite or not a number, its text ("Inf", "-Inf", "NaN") is no
///   number; Value is the item's own value.
struct ArgumentItem {
  double Value = 0;
  ConversionStatus Status = ConversionStatus::Ok;
};

/// Returns the item read as a number text would be by TextToNumber's prefix reader: Value when
/// Ok or Overflow, 0 when the text is no number.
inline double LeadingValue(const ArgumentItem& item) {
  return item.Status == ConversionStatus::Failure ? 0.0 : item.Value;
}

/// The state of an engine's pseudo-random generator. It lives in the engine instance and
/// outlives evaluations; only the function library interprets it.
struct RandomState {
  std::array<std::uint64_t, 4> Words{};
  double Last = 0;
  bool Seeded = false;
};

/// What a function call may read and change.
struct FunctionEnvironment {
  /// The items of the comma expression that has just closed; null before the engine's first
  /// comma expression has finished.
  const std::vector<ArgumentItem>* Arguments = nullptr;
  std::int32_t ApproximateBit = -1;
  RandomState& Random;
  ErrorSink& Errors;
};

/// Applies the functions of the language. The engine calls it for every function token that
/// heads a call; value holds the argument's value (the last item of the group) and receives
/// the result.
class FunctionDispatcher {
 public:
  virtual void ApplyFunction(FunctionId function, double& value, FunctionEnvironment& env) const = 0;

 protected:
  ~FunctionDispatcher() = default;
};

}  // namespace numbrel
