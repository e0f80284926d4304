#include "engine/Evaluator.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/Conversions.h"
#include "engine/EngineState.h"

namespace numbrel {

using evaluation::AbandonedEvaluation;
using evaluation::LevelOf;
using evaluation::NoLevel;

void Evaluator::Abandon() {
  Raise(EvalErrorCode::Overflow);
  throw AbandonedEvaluation{};
}

// function primary, the function name current.
void Evaluator::EvalCall(double& slot) {
  const FunctionId function = tokens_.CurrentFunction();
  tokens_.NextAfterOperand();
  // Nearly always the group of the arguments follows: read at once, as EvalPrimary reads it.
  if (tokens_.CurrentDelimiter() == Delimiter::Open) {
    EvalGroup(slot);
  } else {
    EvalPrimary(slot);
  }
  ApplyFunction(context_, function, slot);
}

void Evaluator::EvalSignedCall(double& slot) {
  TokenCursor& tokens = tokens_;
  bool negate = false;
  while (tokens.CurrentDelimiter() == Delimiter::Minus || tokens.CurrentDelimiter() == Delimiter::Plus) {
    if (tokens.CurrentDelimiter() == Delimiter::Minus) negate = !negate;
    tokens.NextAfterDelimiter();
  }
  EvalPrimary(slot);
  if (tokens.CurrentTokenType() == TokenType::Function) EvalCall(slot);
  if (negate) slot = -slot;
}

// The operators of levels lowest and above that follow the operand in slot, with their right
// operands; one at a lower level ends the expression read here. The operators one call reads
// never rise in level (a higher one is read by the call for its right operand), so the right
// operand's slot of a level is the one the level-by-level descent gives it: 0 when the level is
// reached, then the last right operand of that level.
void Evaluator::EvalOperators(double& slot, int lowest) {
  double right = 0;
  int rightLevel = NoLevel;
  for (;;) {
    const Delimiter op = tokens_.CurrentDelimiter();
    const int level = LevelOf(op);
    if (level < lowest) return;
    if (level != rightLevel) {
      right = 0;
      rightLevel = level;
    }
    const double left = slot;
    tokens_.NextAfterDelimiter();
    // EvalBinary(right, level + 1), with no call for the operators after the operand when none
    // of them binds tighter than op, as is most often the case.
    EvalUnary(right);
    if (LevelOf(tokens_.CurrentDelimiter()) > level) EvalOperators(right, level + 1);
    slot = ApplyBinaryOperator(op, left, right);
  }
}

// primary := "(" comma ")" | operand
// operand := number | variable
void Evaluator::EvalPrimary(double& slot) {
  TokenCursor& tokens = tokens_;
  switch (tokens.CurrentTokenType()) {
    case TokenType::Number:
      // Nearly every literal is short; the general reader takes the rest.
      if (tokens.Current().TenPower) {
        ReadTenPower(slot);
      } else if (tokens.Current().HasShortValue) {
        slot = tokens.Current().ShortValue;
        tokens.NextAfterOperand();
      } else {
        ReadLiteral(slot);
      }
      return;
    case TokenType::Variable:
      slot = context_.Variables[tokens.CurrentVariable()].Value;
      tokens.NextAfterOperand();
      return;
    case TokenType::Function:
      return;
    default:
      if (tokens.CurrentDelimiter() == Delimiter::Open) {
        EvalGroup(slot);
      } else {
        Raise(EvalErrorCode::Syntax, tokens.CurrentToken());
      }
      return;
  }
}

void Evaluator::EvalGroup(double& slot) {
  TokenCursor& tokens = tokens_;
  // Too deep to evaluate: give up on the whole expression at once.
  if (depth_ == MaxGroupDepth) Abandon();
  ++depth_;
  double group = slot;
  tokens.NextAfterDelimiter();
  EvalComma(group);
  --depth_;
  slot = group;
  if (tokens.CurrentDelimiter() == Delimiter::Close) {
    tokens.NextAfterDelimiter();
  } else {
    Raise(EvalErrorCode::Parenthesis, u"(");
  }
}

// The group "(10^" exponent ")" of a scientific literal, its power computed already: as
// EvalGroup would read it, the "^" rounding its result and the group leaving its one item as
// the argument list.
void Evaluator::ReadTenPower(double& slot) {
  if (depth_ == MaxGroupDepth) Abandon();
  double power = tokens_.Current().ShortValue;
  if (IsRoundingOn(approximateBit_)) power = RoundDecimal(power, approximateBit_);
  context_.Arguments.Assign(&power, &power + 1);
  context_.HasArgumentList = true;
  slot = power;
  tokens_.NextAfterOperand();
}

// A literal beyond the short ones: out of range it is code 6, and slot keeps its value.
void Evaluator::ReadLiteral(double& slot) {
  const Converted<double> number = TextToNumber(tokens_.CurrentToken());
  if (!number.Ok()) {
    Raise(number.Status == ConversionStatus::Overflow ? EvalErrorCode::Overflow : EvalErrorCode::Unknown,
          tokens_.CurrentToken());
    return;
  }
  slot = number.Value;
  tokens_.NextAfterOperand();
}

}  // namespace numbrel
