/*
 * Works the binary operators that are not handled inline: powers, comparisons and the integer
 * operators. ApplyOtherOperator passes its own copy of left down to Operate, whose helpers
 * overwrite it with the result and report errors to the sink. Their bool says whether rounding may
 * follow, not whether an error was raised.
 */
#include "engine/Operators.h"

#include <limits>

#include "engine/Power.h"

namespace numbrel {
namespace {

// True is -1, all bits set as a 32-bit integer, so "&" keeps the other operand: (3 > 2) & 6 is -1
// & 6 = 6.
double Truth(bool value) { return value ? -1.0 : 0.0; }

// "\", "%", "&", "|", "!" and "~" work on the operands as 32-bit integers, left first.
bool OperateOnIntegers(Delimiter op, double& left, double right, ErrorSink& errors) {
  const bool divides = op == Delimiter::IntDivide || op == Delimiter::Modulo;
  const std::u16string_view name = OperatorName(op);
  // Returns true despite the error: left stays and is still rounded, as after "/" by 0.
  if (divides && right == 0) {
    errors.RaiseEvalErrorAt(EvalErrorCode::InvalidArgument, name);
    return true;
  }
  const Converted<std::int32_t> a = ToInt32(left);
  // When left fails to convert, b takes over that failure and right is not converted.
  const Converted<std::int32_t> b = a.Ok() ? ToInt32(right) : a;
  if (!a.Ok() || !b.Ok()) {
    errors.RaiseEvalErrorAt(EvalErrorCode::Overflow, name);
    return false;
  }
  // Reached when right is not 0 itself but converts to 0.
  if (divides && b.Value == 0) {
    errors.RaiseEvalErrorAt(EvalErrorCode::Unknown, name);
    return false;
  }
  // The quotient 2^31 does not fit 32 bits; in C++ both "/" and "%" are undefined for this pair.
  if (divides && a.Value == std::numeric_limits<std::int32_t>::min() && b.Value == -1) {
    errors.RaiseEvalErrorAt(EvalErrorCode::Overflow, name);
    return false;
  }
  switch (op) {
    case Delimiter::IntDivide: left = a.Value / b.Value; break;
    case Delimiter::Modulo: left = a.Value % b.Value; break;
    case Delimiter::And: left = a.Value & b.Value; break;
    case Delimiter::Or: left = a.Value | b.Value; break;
    case Delimiter::Xor: left = a.Value ^ b.Value; break;
    // "~" sets the bits in which both agree: 5 ~ 3 is ~6 = -7.
    default: left = ~(a.Value ^ b.Value); break;
  }
  return true;
}

// A power of zero to a negative exponent, or without a real value, is code 9; beyond the
// range code 6. left is unchanged on failure.
bool OperatePower(double& left, double right, ErrorSink& errors) {
  // Tested before the call, since an infinite power would raise Overflow below instead of Unknown.
  if (left == 0 && right < 0) {
    errors.RaiseEvalErrorAt(EvalErrorCode::Unknown, u"^");
    return false;
  }
  const double power = Power(left, right);
  if (std::isnan(power)) {
    errors.RaiseEvalErrorAt(EvalErrorCode::Unknown, u"^");
    return false;
  }
  if (std::isinf(power)) {
    errors.RaiseEvalErrorAt(EvalErrorCode::Overflow, u"^");
    return false;
  }
  left = power;
  return true;
}

// Returns false when the operation failed with code 6 or 9, which skips the rounding.
bool Operate(Delimiter op, double& left, double right, ErrorSink& errors) {
  switch (op) {
    case Delimiter::Comma: left = right; return true;
    case Delimiter::Power: return OperatePower(left, right, errors);
    case Delimiter::Equal: left = Truth(left == right); return true;
    case Delimiter::NotEqual: left = Truth(left != right); return true;
    case Delimiter::Greater: left = Truth(left > right); return true;
    case Delimiter::Less: left = Truth(left < right); return true;
    case Delimiter::GreaterEqual: left = Truth(left >= right); return true;
    case Delimiter::LessEqual: left = Truth(left <= right); return true;
    default: return OperateOnIntegers(op, left, right, errors);
  }
}

}  // namespace

double ApplyOtherOperator(Delimiter op, double left, double right, std::int32_t approximateBit, ErrorSink& errors) {
  if (Operate(op, left, right, errors) && IsRoundingOn(approximateBit)) left = RoundDecimal(left, approximateBit);
  return left;
}

}  // namespace numbrel
