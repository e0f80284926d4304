#include "engine/HostFunctions.h"

#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "engine/Rewrite.h"
#include "engine/Rounding.h"

namespace numbrel {
namespace {

// Notes whether the rewriting of a name raised anything.
class RaisedFlag final : public ErrorSink {
 public:
  void RaiseEvalError(EvalErrorCode) override { Raised = true; }
  bool Raised = false;
};

}  // namespace

// A host function, applied as the built-in ones are: a count it does not take and a failure it
// reports are domain errors (5), after which the value stays and is rounded; a result that is
// infinite (6) or not a number (9), an argument list item that is no number, and a call with no
// argument list yet (9) leave the value as it came, as the function library's trap does.
void HostFunctionDispatcher::ApplyFunction(FunctionId function, double& value, FunctionEnvironment& env) const {
  if (!IsHostFunction(function)) {
    if (builtIns_ != nullptr) {
      builtIns_->ApplyFunction(function, value, env);
    } else {
      env.Errors.RaiseEvalErrorAt(EvalErrorCode::UndefinedIdentifier, FunctionNameOf(function));
    }
    return;
  }
  const HostFunctionEntry& entry = hosts_[function];
  const std::u16string_view name = entry.Name;
  if (env.Arguments == nullptr) {
    env.Errors.RaiseEvalErrorAt(EvalErrorCode::Unknown, name);
    return;
  }
  const ArgumentList& list = *env.Arguments;
  const std::size_t count = list.size();
  double result = value;
  if (!entry.Accepts(count)) {
    env.Errors.RaiseEvalErrorAt(EvalErrorCode::InvalidArgument, name);
  } else {
    // One argument is the value itself, as a one-argument function gets it; the items of a
    // longer list are read as the list functions read them.
    std::vector<double> items;
    const double* arguments = &value;
    if (count != 1) {
      items.resize(count);
      for (std::size_t i = 0; i < count; ++i) {
        const ArgumentItem& item = list[i];
        if (item.Status != ConversionStatus::Ok) {
          env.Errors.RaiseEvalErrorAt(
              item.Status == ConversionStatus::Overflow ? EvalErrorCode::Overflow : EvalErrorCode::Unknown, name);
          return;
        }
        items[i] = item.Value;
      }
      arguments = items.data();
    }
    std::optional<double> answer;
    try {
      const CallbackScope callback(hosts_);
      answer = entry.Call(FunctionArguments(arguments, count));
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      answer.reset();  // any other exception is the function's failure
    }
    if (!answer) {
      env.Errors.RaiseEvalErrorAt(EvalErrorCode::InvalidArgument, name);
    } else if (std::isnan(*answer)) {
      env.Errors.RaiseEvalErrorAt(EvalErrorCode::Unknown, name);
      return;
    } else if (std::isinf(*answer)) {
      env.Errors.RaiseEvalErrorAt(EvalErrorCode::Overflow, name);
      return;
    } else {
      result = *answer;
    }
  }
  value = IsRoundingOn(env.ApproximateBit) ? RoundDecimal(result, env.ApproximateBit) : result;
}

Status CheckHostName(std::u16string_view name) {
  if (name.empty() || IsDigit(name.front())) return Status::InvalidName;
  for (const char16_t c : name) {
    if (!IsNameStart(c) && !IsDigit(c)) return Status::InvalidName;
  }
  if (IsConstantName(name) || IsWordOperator(name) || LookupFunction(name)) return Status::ReservedName;
  // What the rewriting changes or refuses (a name without a letter, a digit before an "e", a
  // word operator among its letter runs) is no name an expression can hold.
  RaisedFlag raised;
  const std::u16string rewritten = RewriteExpression(name, raised);
  if (raised.Raised || rewritten != name) return Status::InvalidName;
  return Status::Ok;
}

}  // namespace numbrel
