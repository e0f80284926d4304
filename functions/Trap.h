#pragma once
// The failure trap of a function call: primitive operations that check their own results.

#include <cmath>
#include <cstdint>

#include "engine/Conversions.h"
#include "engine/EvalError.h"
#include "engine/FunctionSeam.h"

namespace numbrel {

/// How the primitive operations of a call have gone so far.
enum class Outcome : std::uint8_t { Ok, Overflow, Failure };

/// Records the first failure among the primitive operations of one function call. Each step
/// returns the IEEE result and checks it at once: a result beyond the double range or one that
/// is not a number is an overflow; a division by zero, the logarithm of 0 or of a negative
/// number, the square root of a negative number and an item or conversion that reads as no
/// number are failures. Underflow and inexact results are not. After a failure later steps
/// still return numbers, but the call is void: its caller reports Code() and keeps the value
/// the call was given.
class Trap {
 public:
  [[nodiscard]] bool Failed() const { return outcome_ != Outcome::Ok; }
  /// Returns the code the trap reports: 6 for an overflow, 9 for any other failure.
  [[nodiscard]] EvalErrorCode Code() const;
  /// Records outcome unless an earlier failure is already recorded.
  void Fail(Outcome outcome);

  double Add(double a, double b) { return Check(a + b); }
  double Subtract(double a, double b) { return Check(a - b); }
  double Multiply(double a, double b) { return Check(a * b); }
  double Divide(double a, double b);
  /// Returns x to the power 2, computed by the power operation.
  double Square(double x);
  double Log(double x);
  double Sqrt(double x);
  double Exp(double x);
  double Sin(double x);
  double Cos(double x);
  double Tan(double x);
  double Atan(double x);
  /// Returns the nearest 32-bit integer (ties to even); out of range is an overflow.
  std::int32_t ToInt32(double x);
  /// Returns the value of a conversion; its overflow or failure is the call's.
  double Read(const Converted<double>& converted);
  /// Returns the number an argument item reads as; an item beyond the double range overflows,
  /// one whose text is no number fails.
  double Item(const ArgumentItem& item) {
    if (item.Status != ConversionStatus::Ok) [[unlikely]] FailAs(item.Status);
    return item.Value;
  }

 private:
  // A result that is not a number (the cosine of an infinity, infinity minus infinity) counts
  // as an overflow, as it does for the binary operators.
  double Check(double result) {
    if (!std::isfinite(result)) [[unlikely]] Fail(Outcome::Overflow);
    return result;
  }
  // Records the failure of a conversion that did not come out Ok.
  void FailAs(ConversionStatus status);

  Outcome outcome_ = Outcome::Ok;
};

}  // namespace numbrel
