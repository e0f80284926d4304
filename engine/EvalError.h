#pragma once
// The expression errors of the engine: their codes and messages (numbrel/errors.h, public) and
// the sink they are reported to.

#include <string_view>

#include "numbrel/errors.h"

namespace numbrel {

/// Where the stages of an evaluation report their errors. Reporting never stops the caller:
/// each stage decides itself whether to go on.
class ErrorSink {
 public:
  virtual void RaiseEvalError(EvalErrorCode code) = 0;
  /// The same, with the text at which the error was raised: a name, a character, a literal, a
  /// function's or an operator's name. The engine keeps it for the first error of an
  /// evaluation; a sink that has no use for it reports the code alone.
  virtual void RaiseEvalErrorAt(EvalErrorCode code, std::u16string_view detail) {
    static_cast<void>(detail);
    RaiseEvalError(code);
  }

 protected:
  ~ErrorSink() = default;
};

}  // namespace numbrel
