#pragma once
// The expression engine: one instance evaluates lines of expression text, keeps the variables
// they create and reports errors.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EvalError.h"
#include "engine/FunctionSeam.h"

namespace numbrel {

/// Shows the message box of an evaluation's first error: the caption, the text, an information
/// icon and a single OK button. The engine waits for it to return.
class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  virtual void ShowMessage(std::u16string_view caption, std::u16string_view text) = 0;
};

/// The settings of a newly placed control.
inline constexpr bool DefaultErrorShowEnabled = true;
inline constexpr std::u16string_view DefaultErrorWindowCaption = u"[云舟表达式求值控件]发现错误：(";
/// The caption that a blank caption is replaced by when it is set.
inline constexpr std::u16string_view BlankReplacementCaption = u"云舟表达式求值控件发现错误：(";
inline constexpr std::int32_t DefaultApproximateBit = -1;

/// Results at most this far from 0 are reported as "0" (bit pattern 3D3BD03C81406979).
inline constexpr double Eps = 9.88131291682493E-14;
/// The value that stands for an infinite result (bit pattern 7FEFFFFFFFFFFFE2).
inline constexpr double InfValue = 1.79769313486231E+308;

/// The result text of a line that holds only a comment.
inline constexpr std::u16string_view NoteLineResult = u"Numbrel Note Line";
/// The result text of a line whose evaluation raised an error.
inline constexpr std::u16string_view ErrorResult = u"Error";

/// The most parenthesized groups that may be open at once.
inline constexpr int MaxGroupDepth = 256;

/// Returns the caption that setting newValue stores: newValue itself, or the built-in
/// replacement when newValue holds nothing but spaces.
std::u16string CaptionForPut(std::u16string_view newValue);

/// One evaluator instance. Not thread-safe: use each instance from one thread at a time.
class EngineState final : private ErrorSink {
 public:
  /// functions applies the language's functions (null: function calls leave their argument's
  /// value); presenter shows the first error of each evaluation when ErrorShowEnabled is on
  /// (null: nothing is shown). Neither is owned; both must outlive the instance.
  explicit EngineState(const FunctionDispatcher* functions = nullptr,
                       MessagePresenter* presenter = nullptr);
  ~EngineState();
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  /// Evaluates one expression line and returns its result text: a number, "0", "Inf", "-Inf",
  /// "Error", "Numbrel Note Line", or the empty text for a blank line. exp is normalized in
  /// place and, when an expression stands before a comment, cut before the comment's "'".
  /// Expression errors never throw. When memory runs out, std::bad_alloc is thrown; the
  /// instance stays consistent (variables created so far remain) and can be used again.
  std::u16string GetExpressionValue(std::u16string& exp);
  /// The same, with the result text written into result (whose room is reused).
  void GetExpressionValue(std::u16string& exp, std::u16string& result);
  /// The same for UTF-8 text; malformed sequences count as U+FFFD.
  std::string GetExpressionValue(std::string& exp);

  /// Empties the variable table. The listing keeps its text until the next evaluation.
  void ClearVarList();

  /// Returns the value text of the variable named varName (surrounding spaces ignored, letter
  /// case significant), or the empty text when there is none.
  std::u16string GetVariableValue(std::u16string_view varName) const;
  std::string GetVariableValue(std::string_view varName) const;

  /// Returns the listing of the variables: name, TAB, "=", TAB, signed value, CR LF per variable.
  const std::u16string& VarsList() const;
  double NumericalResult() const { return numericalResult_; }
  bool ErrorCaptured() const { return errorCaptured_; }
  std::int16_t LastErrorCode() const { return lastErrorCode_; }
  /// Returns LastErrorCode while an error is captured, -1 otherwise.
  std::int16_t ErrorNumber() const { return errorCaptured_ ? lastErrorCode_ : std::int16_t{-1}; }

  bool ErrorShowEnabled() const { return errorShowEnabled_; }
  void SetErrorShowEnabled(bool enabled) { errorShowEnabled_ = enabled; }
  const std::u16string& ErrorWindowCaption() const { return errorWindowCaption_; }
  /// Stores caption unchanged (the blank rule of the control is CaptionForPut's).
  void SetErrorWindowCaption(std::u16string caption) { errorWindowCaption_ = std::move(caption); }
  std::int32_t ApproximateBit() const { return approximateBit_; }
  void SetApproximateBit(std::int32_t places) { approximateBit_ = places; }

  void SetPresenter(MessagePresenter* presenter) { presenter_ = presenter; }

  /// The number of variables in the table.
  std::size_t VariableCount() const;

 private:
  struct Impl;
  void RaiseEvalError(EvalErrorCode code) override;
  void Evaluate(std::u16string_view head, std::u16string& result);
  void Classify(double value, std::u16string& result);

  std::unique_ptr<Impl> impl_;
  const FunctionDispatcher* functions_;
  MessagePresenter* presenter_;
  bool errorCaptured_ = false;
  std::int16_t lastErrorCode_ = 0;
  bool errorShowEnabled_ = DefaultErrorShowEnabled;
  std::u16string errorWindowCaption_{DefaultErrorWindowCaption};
  double numericalResult_ = 0;
  std::int32_t approximateBit_ = DefaultApproximateBit;
};

}  // namespace numbrel
