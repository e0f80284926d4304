#pragma once
// What one running function call can do: checked primitive steps, domain errors and the
// engine's random generator.

#include <array>
#include <cstddef>

#include "engine/FunctionSeam.h"
#include "engine/Lexical.h"
#include "functions/Trap.h"

namespace numbrel {

/// One application of a function. The trap's steps decide whether the call fails; domain
/// errors are reported at once and the call goes on.
class FunctionCall : public Trap {
 public:
  FunctionCall(FunctionEnvironment& environment, FunctionId function) : environment_(environment), function_(function) {}

  /// Reports error code 5, at the function's name. Nothing is reported once a step has failed,
  /// since the failure has already ended the call.
  void RaiseDomainError() {
    if (!Failed()) environment_.Errors.RaiseEvalErrorAt(EvalErrorCode::InvalidArgument, FunctionNameOf(function_));
  }
  /// The function being applied.
  FunctionId Function() const { return function_; }

  RandomState& Random() { return environment_.Random; }

  /// Ends the call at once: the value stays as it came in and is not rounded.
  void EndAtOnce() { endedAtOnce_ = true; }
  [[nodiscard]] bool EndedAtOnce() const { return endedAtOnce_; }

 private:
  FunctionEnvironment& environment_;
  FunctionId function_;
  bool endedAtOnce_ = false;
};

/// The formulas of a table of entries (each with an Id and an Apply), by function, for a
/// look-up without a search: null for a function the table does not hold. A function in the
/// table twice does not compile.
template <typename Formula, typename Entries>
constexpr std::array<Formula, static_cast<std::size_t>(FunctionId::Alias) + 1> FormulasById(const Entries& entries) {
  std::array<Formula, static_cast<std::size_t>(FunctionId::Alias) + 1> table{};
  for (const auto& entry : entries) {
    if (table[static_cast<std::size_t>(entry.Id)] != nullptr) throw "a function twice in the table";
    table[static_cast<std::size_t>(entry.Id)] = entry.Apply;
  }
  return table;
}

}  // namespace numbrel
