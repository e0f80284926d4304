#include "functions/Functions.h"

#include "engine/Conversions.h"
#include "functions/FunctionCall.h"
#include "functions/ListFunctions.h"
#include "functions/OneArgument.h"

namespace numbrel {
namespace {

class StandardDispatcher final : public FunctionDispatcher {
 public:
  void ApplyFunction(FunctionId function, double& value, FunctionEnvironment& env) const override;
};

// Returns the function's result for argument x; the call records any failure.
double Dispatch(FunctionId function, double x, const ArgumentList* arguments,
                FunctionCall& call) {
  if (arguments == nullptr) {
    call.Fail(Outcome::Failure);
    return x;
  }
  double result = x;
  // The two tables share no function, so at most one of these two calls replaces result.
  if (arguments->size() == 1) ApplyOneArgumentFunction(function, result, call);
  ApplyListFunction(function, *arguments, result, call);
  return result;
}

void StandardDispatcher::ApplyFunction(FunctionId function, double& value,
                                       FunctionEnvironment& env) const {
  FunctionCall call(env, function);
  const double result = Dispatch(function, value, env.Arguments, call);
  if (call.Failed()) {
    env.Errors.RaiseEvalErrorAt(call.Code(), FunctionNameOf(function));
    return;
  }
  if (call.EndedAtOnce()) return;
  value = IsRoundingOn(env.ApproximateBit) ? RoundDecimal(result, env.ApproximateBit) : result;
}

constexpr StandardDispatcher Standard{};

}  // namespace

const FunctionDispatcher& StandardFunctions() { return Standard; }

// Defined here, beside the functions it gives every default engine, so that the engine's own
// objects need no function library.
EngineState::EngineState() : EngineState(&Standard, nullptr) {}

}  // namespace numbrel
