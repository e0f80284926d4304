#pragma once
// The precedence evaluator: it computes the value of the rewritten expression while it reads
// it, over eleven levels, the five binary ones by precedence climbing. The entry and the levels
// every item goes through are inline here; the others are in Evaluator.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/EvalError.h"
#include "engine/Operators.h"
#include "engine/Tokenizer.h"

namespace numbrel {

namespace evaluation {

// The binary levels, loosest first; each associates to the left:
//   1 logical        comparison { ("|" | "&" | "!" | "~") comparison }
//   2 comparison     additive { (">" | "==" | "<" | ">=" | "<=" | "<>") additive }
//   3 additive       multiplicative { ("-" | "+") multiplicative }
//   4 multiplicative power { ("/" | "*" | "\" | "%") power }
//   5 power          unary { "^" unary }   (to the left: 2^3^2 is 64)
// 0: no binary operator of these levels.
inline constexpr int NoLevel = 0;
inline constexpr int LogicalLevel = 1;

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

inline constexpr std::array<std::int8_t, DelimiterCount> Levels = BuildLevels();

constexpr int LevelOf(Delimiter d) { return Levels[static_cast<std::size_t>(d)]; }

// Thrown at the nesting limit: the evaluation is given up at once, with nothing more computed,
// assigned or listed.
struct AbandonedEvaluation {};

}  // namespace evaluation

class Evaluator {
 public:
  Evaluator(EvaluationContext& context, Tokenizer& tokens)
      : context_(context), tokens_(tokens), approximateBit_(context.ApproximateBit) {}

  /// Evaluates the whole expression, starting at the current token, and returns its value.
  /// (Inline, with the levels every line goes through, so that the entry reads a line without
  /// a call for them.)
  double Evaluate();

  /// Returns true when the evaluation was abandoned at the nesting limit.
  bool Abandoned() const { return abandoned_; }

 private:
  void EvalComma(double& slot);
  void EvalAssignment(double& slot);
  void EvalBinary(double& slot, int lowest);
  void EvalOperators(double& slot, int lowest);
  void EvalUnary(double& slot);
  void EvalSignedCall(double& slot);
  void EvalCall(double& slot);
  void EvalPrimary(double& slot);
  void EvalGroup(double& slot);
  void ReadTenPower(double& slot);
  void ReadLiteral(double& slot);

  double ApplyBinaryOperator(Delimiter op, double left, double right) {
    return numbrel::ApplyBinaryOperator(op, left, right, approximateBit_, context_.Errors);
  }
  void Raise(EvalErrorCode code) { context_.Errors.RaiseEvalError(code); }
  void Raise(EvalErrorCode code, std::u16string_view detail) { context_.Errors.RaiseEvalErrorAt(code, detail); }
  [[noreturn]] void Abandon();

  EvaluationContext& context_;
  // Read for every token and every operator: the position is kept here, at hand.
  TokenCursor tokens_;
  const std::int32_t approximateBit_;
  int depth_ = 0;
  bool abandoned_ = false;
};

// assignment := variable "=" logical | logical
// Read only where EvalComma reads an item, and inlined there: every group goes through both.
[[gnu::always_inline]] inline void Evaluator::EvalAssignment(double& slot) {
  TokenCursor& tokens = tokens_;
  if (tokens.CurrentTokenType() == TokenType::Variable) {
    const std::size_t index = tokens.CurrentVariable();
    tokens.NextAfterOperand();
    if (tokens.CurrentDelimiter() == Delimiter::Assign) {
      tokens.NextAfterDelimiter();
      EvalBinary(slot, evaluation::LogicalLevel);
      context_.Variables[index].Value = slot;
      return;
    }
    tokens.PutBackVariable(index);
  }
  EvalBinary(slot, evaluation::LogicalLevel);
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

// logical, and below it every binary level, as the table above rules: an operand, then the
// operators of levels lowest and above after it.
[[gnu::always_inline]] inline void Evaluator::EvalBinary(double& slot, int lowest) {
  EvalUnary(slot);
  // Most operands end their expression: no call then.
  if (evaluation::LevelOf(tokens_.CurrentDelimiter()) >= lowest) EvalOperators(slot, lowest);
}

[[gnu::always_inline]] inline double Evaluator::Evaluate() {
  double slot = 0;
  try {
    EvalComma(slot);
  } catch (const evaluation::AbandonedEvaluation&) {
    abandoned_ = true;
    context_.OpenItems.clear();
  }
  tokens_.Store();
  return slot;
}

}  // namespace numbrel
