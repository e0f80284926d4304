#pragma once
// Numbrel's expression engine: one instance evaluates lines of expression text, keeps the
// variables they create and reports errors. This header is all a host includes; it links the
// library numbrel (CMake target Numbrel::numbrel, pkg-config module numbrel).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

/// Marks the declarations that the shared library exports; everything else in it is hidden.
/// Windows builds link the engine statically into each program and into the control file, so
/// there is nothing to mark there.
#if defined(_WIN32)
#define NUMBREL_API
#elif defined(__GNUC__) || defined(__clang__)
#define NUMBREL_API __attribute__((visibility("default")))
#else
#define NUMBREL_API
#endif

namespace numbrel {

enum class EvalErrorCode : std::int16_t;
class FunctionDispatcher;

/// Shows the message box of an evaluation's first error: the caption, the text, an information
/// icon and a single OK button. The engine waits for it to return.
class NUMBREL_API MessagePresenter {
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
NUMBREL_API std::u16string CaptionForPut(std::u16string_view newValue);

/// Returns the dispatcher of the language's 43 functions. It is a constant object without
/// state of its own, shared by every engine: the random generator it drives is the engine's.
/// Hosts create `EngineState engine(&StandardFunctions(), presenter);`.
NUMBREL_API const FunctionDispatcher& StandardFunctions();

/// The outcome of evaluating a line given by value: the result text, and the line as the
/// engine left it (normalized, and cut before the comment's "'" when an expression stands
/// before a comment).
struct LineValue {
  std::u16string Result;
  std::u16string Expression;
};
/// The same in UTF-8.
struct Utf8LineValue {
  std::string Result;
  std::string Expression;
};

/// One evaluator instance (the library exports the members marked NUMBREL_API). Not thread-safe: use each instance from one thread at a time.
class EngineState final {
 public:
  /// functions applies the language's functions (null: function calls leave their argument's
  /// value); presenter shows the first error of each evaluation when ErrorShowEnabled is on
  /// (null: nothing is shown). Neither is owned; both must outlive the instance.
  NUMBREL_API explicit EngineState(const FunctionDispatcher* functions = nullptr,
                       MessagePresenter* presenter = nullptr);
  NUMBREL_API ~EngineState();
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  /// Evaluates one expression line and returns its result text: a number, "0", "Inf", "-Inf",
  /// "Error", "Numbrel Note Line", or the empty text for a blank line. exp is normalized in
  /// place and, when an expression stands before a comment, cut before the comment's "'".
  /// Expression errors never throw. When memory runs out, std::bad_alloc is thrown; the
  /// instance stays consistent (variables created so far remain) and can be used again.
  NUMBREL_API std::u16string GetExpressionValue(std::u16string& exp);
  /// The same, with the result text written into result (whose room is reused).
  NUMBREL_API void GetExpressionValue(std::u16string& exp, std::u16string& result);
  /// The same for UTF-8 text; malformed sequences count as U+FFFD.
  NUMBREL_API std::string GetExpressionValue(std::string& exp);
  /// The same for a line that the caller keeps unchanged: returns the result text and the line
  /// as the engine left it (what the overloads above write back into exp).
  NUMBREL_API LineValue GetExpressionValue(std::u16string_view exp);
  /// The same for UTF-8 text; malformed sequences count as U+FFFD.
  NUMBREL_API Utf8LineValue GetExpressionValue(std::string_view exp);

  /// Empties the variable table. The listing keeps its text until the next evaluation.
  NUMBREL_API void ClearVarList();

  /// Returns the value text of the variable named varName (surrounding spaces ignored, letter
  /// case significant), or the empty text when there is none.
  NUMBREL_API std::u16string GetVariableValue(std::u16string_view varName) const;
  NUMBREL_API std::string GetVariableValue(std::string_view varName) const;

  /// Returns the listing of the variables: name, TAB, "=", TAB, signed value, CR LF per variable.
  NUMBREL_API const std::u16string& VarsList() const;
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
  NUMBREL_API std::size_t VariableCount() const;

 private:
  struct Impl;
  void RaiseEvalError(EvalErrorCode code);
  void Evaluate(const std::u16string& head, std::u16string& result);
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
