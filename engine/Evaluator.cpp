#include "engine/Evaluator.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/Conversions.h"
#include "engine/EngineState.h"

namespace numbrel {
namespace {

// The binary levels, loosest first; each associates to the left:
//   1 logical        comparison { ("|" | "&" | "!" | "~") comparison }
//   2 comparison     additive { (">" | "==" | "<" | ">=" | "<=" | "<>") additive }
//   3 additive       multiplicative { ("-" | "+") multiplicative }
//   4 multiplicative power { ("/" | "*" | "\" | "%") power }
//   5 power          unary { "^" unary }   (to the left: 2^3^2 is 64)
// 0: no binary operator of these levels.
constexpr int NoLevel = 0;
constexpr int LogicalLevel = 1;

constexpr std::array<std::int8_t, DelimiterCount> BuildLevels() {
  std::array<std::int8_t, DelimiterCount> levels{};
  const auto set = [&levels](std::initializer_list<Delimiter> ops, std::int8_t level) {
    for (const Delimiter op : ops) levels[static_cast<std::size_t>(op)] = level;
  };
  set({Delimiter::Or, Delimiter::And, Delimiter::Xor, Delimiter::Eqv}, 1);
  set({Delimiter::Greater, Delimiter::Equal, Delimiter::Less, Delimiter::GreaterEqual,
       Delimiter::LessEqual, Delimiter::NotEqual}, 2);
  set({Delimiter::Minus, Delimiter::Plus}, 3);
  set({Delimiter::Divide, Delimiter::Times, Delimiter::IntDivide, Delimiter::Modulo}, 4);
  set({Delimiter::Power}, 5);
  return levels;
}

constexpr std::array<std::int8_t, DelimiterCount> Levels = BuildLevels();

int LevelOf(Delimiter d) { return Levels[static_cast<std::size_t>(d)]; }

// Thrown at the nesting limit: the evaluation is given up at once, with nothing more computed,
// assigned or listed.
struct AbandonedEvaluation {};

}  // namespace

double Evaluator::Evaluate() {
  double slot = 0;
  try {
    EvalComma(slot);
  } catch (const AbandonedEvaluation&) {
    abandoned_ = true;
    context_.OpenItems.clear();
  }
  tokens_.Store();
  return slot;
}

void Evaluator::Abandon() {
  Raise(EvalErrorCode::Overflow);
  throw AbandonedEvaluation{};
}

// assignment := variable "=" logical | logical
// Read only where EvalComma reads an item, and inlined there: every group goes through both.
[[gnu::always_inline]] inline void Evaluator::EvalAssignment(double& slot) {
  TokenCursor& tokens = tokens_;
  if (tokens.CurrentTokenType() == TokenType::Variable) {
    const std::size_t index = tokens.CurrentVariable();
    tokens.NextAfterOperand();
    if (tokens.CurrentDelimiter() == Delimiter::Assign) {
      tokens.NextAfterDelimiter();
      EvalBinary(slot, LogicalLevel);
      context_.Variables[index].Value = slot;
      return;
    }
    tokens.PutBackVariable(index);
  }
  EvalBinary(slot, LogicalLevel);
  if (tokens.CurrentDelimiter() == Delimiter::Assign) Raise(EvalErrorCode::Syntax, u"=");
}

// comma := assignment { "," assignment }
// The value is the last item's; the items' 15-digit values become the argument list.
// Inlined where it is read, the whole line and each group, to save a call per group.
[[gnu::always_inline]] inline void Evaluator::EvalComma(double& slot) {
  EvalAssignment(slot);
  if (tokens_.CurrentDelimiter() != Delimiter::Comma) {
    // A single item, the most frequent list by far.
    context_.Arguments.Assign(&slot, &slot + 1);
    context_.HasArgumentList = true;
    return;
  }
  std::vector<double>& items = context_.OpenItems;
  const std::size_t first = items.size();
  items.push_back(slot);
  double right = 0;
  while (tokens_.CurrentDelimiter() == Delimiter::Comma) {
    const double left = slot;
    tokens_.NextAfterDelimiter();
    EvalAssignment(right);
    slot = ApplyBinaryOperator(Delimiter::Comma, left, right);
    items.push_back(slot);
  }
  context_.Arguments.Assign(items.data() + first, items.data() + items.size());
  context_.HasArgumentList = true;
  items.resize(first);
}

// unary := { "+" | "-" } call
// call  := primary [ function primary ]
// Read only where EvalBinary and EvalOperators read an operand, and inlined there. A short
// literal or a variable without signs is the most frequent operand by far; no function name
// can follow it, since the two would be one word.
inline void Evaluator::EvalUnary(double& slot) {
  const Token& token = tokens_.Current();
  if (token.HasShortValue) {
    slot = token.ShortValue;
    tokens_.NextAfterOperand();
    return;
  }
  if (token.Type == TokenType::Variable) {
    slot = context_.Variables[tokens_.CurrentVariable()].Value;
    tokens_.NextAfterOperand();
    return;
  }
  // Next come groups and calls without signs.
  if (token.Delim == Delimiter::Open) {
    EvalGroup(slot);
    if (tokens_.CurrentTokenType() == TokenType::Function) EvalCall(slot);
    return;
  }
  if (token.Type == TokenType::Function) {
    EvalCall(slot);
    return;
  }
  EvalSignedCall(slot);
}

// function primary, the function name current.
void Evaluator::EvalCall(double& slot) {
  const FunctionId function = tokens_.CurrentFunction();
  tokens_.NextAfterOperand();
  EvalPrimary(slot);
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

// logical, and below it every binary level, as the table above rules: an operand, then the
// operators of levels lowest and above after it.
[[gnu::always_inline]] inline void Evaluator::EvalBinary(double& slot, int lowest) {
  EvalUnary(slot);
  // Most operands end their expression: no call then.
  if (LevelOf(tokens_.CurrentDelimiter()) >= lowest) EvalOperators(slot, lowest);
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
