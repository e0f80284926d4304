#pragma once
// The evaluator written level by level: a recursive descent with one function for each of the
// eleven levels, every operator applied where its level's rule reads it. The grammar and the
// reading of literals are its own; the arithmetic of the operators and functions is the
// engine's (engine/Operators.h), since a copy of it would check nothing. The engine's
// evaluator must agree with it on every line, to the bit.

#include "engine/Operators.h"
#include "engine/reference/StepwiseTokenizer.h"

namespace numbrel::reference {

class StepwiseEvaluator {
 public:
  StepwiseEvaluator(EvaluationContext& context, StepwiseTokenizer& tokens) : context_(context), tokens_(tokens) {}

  /// Evaluates the whole expression, starting at the current token, and returns its value.
  double Evaluate();

  /// Returns true when the evaluation was abandoned at the nesting limit.
  bool Abandoned() const { return abandoned_; }

 private:
  void EvalComma(double& slot);
  void EvalAssignment(double& slot);
  void EvalLogical(double& slot);
  void EvalComparison(double& slot);
  void EvalAdditive(double& slot);
  void EvalMultiplicative(double& slot);
  void EvalPower(double& slot);
  void EvalUnary(double& slot);
  void EvalFunctionCall(double& slot);
  void EvalPrimary(double& slot);
  void EvalOperand(double& slot);

  template <void (StepwiseEvaluator::*Next)(double&), bool (*IsOperator)(Delimiter)>
  void EvalLeftAssociative(double& slot);
  void ApplyBinaryOperator(Delimiter op, double& left, double right) {
    left = numbrel::ApplyBinaryOperator(op, left, right, context_.ApproximateBit, context_.Errors);
  }
  void Raise(EvalErrorCode code) { context_.Errors.RaiseEvalError(code); }

  EvaluationContext& context_;
  StepwiseTokenizer& tokens_;
  int depth_ = 0;
  bool abandoned_ = false;
};

}  // namespace numbrel::reference
