#pragma once
// The precedence evaluator: it computes the value of the rewritten expression while it reads
// it, over eleven levels, the five binary ones by precedence climbing.

#include <cstdint>
#include <vector>

#include "engine/EvalError.h"
#include "engine/Operators.h"
#include "engine/Tokenizer.h"

namespace numbrel {

class Evaluator {
 public:
  Evaluator(EvaluationContext& context, Tokenizer& tokens)
      : context_(context), tokens_(tokens), approximateBit_(context.ApproximateBit) {}

  /// Evaluates the whole expression, starting at the current token, and returns its value.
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

}  // namespace numbrel
