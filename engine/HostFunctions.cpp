#include "engine/HostFunctions.h"

#include "engine/Rewrite.h"

namespace numbrel {
namespace {

// Notes whether the rewriting of a name raised anything.
class RaisedFlag final : public ErrorSink {
 public:
  void RaiseEvalError(EvalErrorCode) override { Raised = true; }
  bool Raised = false;
};

}  // namespace

Status CheckHostName(std::u16string_view name) {
  if (name.empty() || IsDigit(name.front())) return Status::InvalidName;
  for (const char16_t c : name) {
    if (!IsNameStart(c) && !IsDigit(c)) return Status::InvalidName;
  }
  if (IsConstantName(name) || IsWordOperator(name) || LookupFunction(name)) return Status::ReservedName;
  // What the rewriting changes or refuses (a name without a letter, a digit before an "e", a
  // word operator among its letter runs) is no name an expression can hold.
  RaisedFlag raised;
  const std::u16string rewritten = RewriteExpressionInFull(name, raised);
  if (raised.Raised || rewritten != name) return Status::InvalidName;
  return Status::Ok;
}

}  // namespace numbrel
