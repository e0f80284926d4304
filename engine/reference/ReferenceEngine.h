#pragma once
// An evaluation entry built the plain way: the normalization table applied character by
// character, the comment cut, the step-by-step rewriting, then the tokenizer and the
// eleven-level evaluator reading the rewritten text. It keeps what a host can observe (the
// result, the numeric result, every error code in order, the listing, the variables; the
// argument list shows in later calls of functions without a group) so that the engine can be
// compared with it bit for bit.
//
// What it reads the language with is its own: the normalization table, the braced lexical
// tables, the character classes, the delimiters, the function names, the number form and its
// conversion, the rewriting, the tokenizer and the grammar; none of its files includes the
// engine's lexical core or its readers. What it shares with the engine is what a second copy
// could not check: the arithmetic of the operators and the function call (engine/Operators.h,
// the function library), the text form of numbers, the rounding, and the variable table.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EvalError.h"
#include "engine/FunctionSeam.h"

namespace numbrel::reference {

class ReferenceEngine final : private ErrorSink {
 public:
  explicit ReferenceEngine(const FunctionDispatcher* functions = nullptr);
  ~ReferenceEngine();
  ReferenceEngine(const ReferenceEngine&) = delete;
  ReferenceEngine& operator=(const ReferenceEngine&) = delete;

  /// Evaluates one line; exp is left as the engine's entry leaves the caller's text.
  std::u16string GetExpressionValue(std::u16string& exp);
  void ClearVarList();
  std::u16string GetVariableValue(std::u16string_view varName) const;

  const std::u16string& VarsList() const { return varsList_; }
  double NumericalResult() const { return numericalResult_; }
  bool ErrorCaptured() const { return !codes_.empty(); }
  /// The codes raised by the last evaluation, in the order they were raised.
  const std::vector<EvalErrorCode>& ErrorCodes() const { return codes_; }

  void SetApproximateBit(std::int32_t places) { approximateBit_ = places; }

 private:
  struct Parts;
  void RaiseEvalError(EvalErrorCode code) override { codes_.push_back(code); }
  std::u16string Evaluate(std::u16string_view head);
  std::u16string Classify(double value);
  void BuildVarsList();

  std::unique_ptr<Parts> parts_;
  const FunctionDispatcher* functions_;
  std::vector<EvalErrorCode> codes_;
  std::u16string varsList_;
  double numericalResult_ = 0;
  std::int32_t approximateBit_ = -1;
};

/// Replaces the 98 full-width and typographic characters by their ASCII counterparts, one
/// table position after the other.
void NormalizeCharacters(std::u16string& text);

}  // namespace numbrel::reference
