#pragma once
// The precedence evaluator: it computes the value of the rewritten expression while it reads
// it, over eleven levels, the five binary ones by precedence climbing.

#include <cstdint>
#include <vector>

#include "engine/EvalError.h"
#include "engine/FunctionSeam.h"
#include "engine/Tokenizer.h"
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

  double ApplyBinaryOperator(Delimiter op, double left, double right);
  double ApplyOtherOperator(Delimiter op, double left, double right);
  bool Operate(Delimiter op, double& left, double right);
  bool OperateOnIntegers(Delimiter op, double& left, double right);
  bool OperatePower(double& left, double right);
  void ApplyFunction(FunctionId function, double& value);
  void Raise(EvalErrorCode code) { context_.Errors.RaiseEvalError(code); }
  [[noreturn]] void Abandon();

  EvaluationContext& context_;
  // Read for every token and every operator: the position is kept here, at hand.
  TokenCursor tokens_;
  const std::int32_t approximateBit_;
  int depth_ = 0;
  bool abandoned_ = false;
};

}  // namespace numbrel
