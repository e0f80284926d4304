/*
 * Rewrites one line, tokenizes it and evaluates it with state built afresh in each call, so no
 * variable or random state carries over.
 */
#include "engine/FullEvaluation.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/Evaluator.h"
#include "engine/Rewrite.h"
#include "engine/Tokenizer.h"
#include "engine/VariableTable.h"

namespace numbrel {
namespace {

// Drops the error code and is never cleared, so one test after evaluation covers every earlier
// step.
class RaisedFlag final : public ErrorSink {
 public:
  void RaiseEvalError(EvalErrorCode) override { Raised = true; }
  bool Raised = false;
};

}  // namespace

FullEvaluation EvaluateInFull(std::u16string_view text, std::int32_t approximateBit) {
  RaisedFlag errors;
  VariableTable variables;
  Tokenizer tokens(variables, errors);
  ArgumentList arguments;
  bool hasArguments = false;
  std::vector<double> openItems;
  RandomState random;
  std::u16string rewritten = RewriteExpression(text, errors);
  if (errors.Raised) return {true, 0};
  tokens.Swap(rewritten);
  tokens.NextToken();
  EvaluationContext context{tokens, variables, errors, nullptr, arguments, hasArguments, openItems,
                            random, approximateBit};
  Evaluator evaluator(context);
  const double value = evaluator.Evaluate();
  // After an abandoned evaluation, unread tokens do not count as left over.
  const bool leftOver = !evaluator.Abandoned() && tokens.CurrentTokenType() != TokenType::None;
  // NaN counts as raised even without a reported error; an infinity alone does not.
  return {errors.Raised || leftOver || std::isnan(value), value};
}

}  // namespace numbrel
