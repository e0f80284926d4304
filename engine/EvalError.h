#pragma once
// The expression errors of the engine: their codes and messages (numbrel/errors.h, public) and
// the sink they are reported to.

#include "numbrel/errors.h"

namespace numbrel {

/// Where the stages of an evaluation report their errors. Reporting never stops the caller:
/// each stage decides itself whether to go on.
class ErrorSink {
 public:
  virtual void RaiseEvalError(EvalErrorCode code) = 0;

 protected:
  ~ErrorSink() = default;
};

}  // namespace numbrel
