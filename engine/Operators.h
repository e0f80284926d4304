#pragma once
// The arithmetic of the language: the binary operators, the comma and the call of a function,
// with their error codes and the rounding after each. The one place both evaluators work them,
// the engine's and the step-by-step reference that the tests compare it with; how a line is
// read into operators and operands is no part of it.

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/EvalError.h"
#include "engine/FunctionSeam.h"
#include "engine/Rounding.h"
#include "engine/TokenKinds.h"
#include "engine/VariableTable.h"

namespace numbrel {

/// What one evaluation reads and changes besides the tokens.
struct EvaluationContext {
  VariableTable& Variables;
  ErrorSink& Errors;
  const FunctionDispatcher* Functions;
  /// The items of the most recently finished comma expression; outlives evaluations.
  numbrel::ArgumentList& Arguments;
  bool& HasArgumentList;
  /// Working storage for the item values of comma expressions still open; empty between
  /// evaluations.
  std::vector<double>& OpenItems;
  RandomState& Random;
  std::int32_t ApproximateBit;
};

/// Returns the text of a binary operator or the comma, for the detail of its errors.
constexpr std::u16string_view OperatorName(Delimiter op) {
  switch (op) {
    case Delimiter::Comma: return u",";
    case Delimiter::Plus: return u"+";
    case Delimiter::Minus: return u"-";
    case Delimiter::Times: return u"*";
    case Delimiter::Divide: return u"/";
    case Delimiter::IntDivide: return u"\\";
    case Delimiter::Modulo: return u"%";
    case Delimiter::Power: return u"^";
    case Delimiter::Equal: return u"==";
    case Delimiter::Greater: return u">";
    case Delimiter::Less: return u"<";
    case Delimiter::GreaterEqual: return u">=";
    case Delimiter::LessEqual: return u"<=";
    case Delimiter::NotEqual: return u"<>";
    case Delimiter::And: return u"&";
    case Delimiter::Or: return u"|";
    case Delimiter::Xor: return u"!";
    case Delimiter::Eqv: return u"~";
    default: return {};
  }
}

/// Returns left op right for an operator other than "+", "-", "*" and "/", or for the comma
/// (right), rounded when rounding is on; after code 6 or 9 left unrounded, as the failed
/// operation left it.
double ApplyOtherOperator(Delimiter op, double left, double right, std::int32_t approximateBit, ErrorSink& errors);

/// Returns left op right for a binary operator or the comma, rounded to approximateBit places
/// when rounding is on. A division by 0 raises code 5 and gives left; a result of "+", "-", "*"
/// or "/" beyond the range raises code 6 and stands unrounded. "+", "-", "*", "/" and the
/// comma, most of the operators of a line, are worked here, inline.
inline double ApplyBinaryOperator(Delimiter op, double left, double right, std::int32_t approximateBit,
                                  ErrorSink& errors) {
  double result = 0;
  switch (op) {
    case Delimiter::Plus: result = left + right; break;
    case Delimiter::Minus: result = left - right; break;
    case Delimiter::Times: result = left * right; break;
    case Delimiter::Comma: return IsRoundingOn(approximateBit) ? RoundDecimal(right, approximateBit) : right;
    case Delimiter::Divide:
      if (right == 0) {
        // left stays, and is rounded, whatever it is.
        errors.RaiseEvalErrorAt(EvalErrorCode::InvalidArgument, u"/");
        return IsRoundingOn(approximateBit) ? RoundDecimal(left, approximateBit) : left;
      }
      result = left / right;
      break;
    default: return ApplyOtherOperator(op, left, right, approximateBit, errors);
  }
  // The result stands even when it is out of range.
  if (!std::isfinite(result)) {
    errors.RaiseEvalErrorAt(EvalErrorCode::Overflow, OperatorName(op));
    return result;
  }
  return IsRoundingOn(approximateBit) ? RoundDecimal(result, approximateBit) : result;
}

/// Applies function to value through the context's dispatcher, with the argument list of the
/// comma expression that has just closed. An engine without functions (no dispatcher) knows no
/// function name: error 4, and value stays.
inline void ApplyFunction(EvaluationContext& context, FunctionId function, double& value) {
  if (context.Functions == nullptr) [[unlikely]] {
    context.Errors.RaiseEvalError(EvalErrorCode::UndefinedIdentifier);
    return;
  }
  FunctionEnvironment environment{context.HasArgumentList ? &context.Arguments : nullptr, context.ApproximateBit,
                                  context.Random, context.Errors};
  context.Functions->ApplyFunction(function, value, environment);
}

}  // namespace numbrel
