#pragma once
// Numbrel's expression engine: one instance evaluates lines of expression text, keeps the
// variables they create and reports errors. This header is all a host includes; it links the
// library numbrel (CMake target Numbrel::numbrel, pkg-config module numbrel).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "numbrel/errors.h"
#include "numbrel/version.h"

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

class FunctionDispatcher;

/// Returns the version of the library the program runs with, such as "3.05";
/// NUMBREL_VERSION_STRING is the version of the headers it was built with.
NUMBREL_API const char* Version();

/// Shows the message box of an evaluation's first error: the caption, the text, an information
/// icon and a single OK button. The engine waits for it to return.
class NUMBREL_API MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  virtual void ShowMessage(std::u16string_view caption, std::u16string_view text) = 0;
};

/// The settings of a newly placed control.
inline constexpr bool DefaultErrorShowEnabled = true;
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

/// What a host's change of a variable or a function came to.
enum class Status : std::uint8_t {
  Ok,
  /// The name is not one that the language reads as a single name: empty, a character other
  /// than an ASCII letter, digit or "_", a digit first, no letter, a digit right before an "e"
  /// (read as a scientific literal), or a word operator among its letter runs ("x1or2").
  InvalidName,
  /// The name is a built-in function or alias, a constant (true, false, pi, e, inf, eps) or a
  /// word operator (and, or, xor, eqv, mod, div).
  ReservedName,
  /// The name is a host function's, so it cannot be a variable.
  FunctionName,
  /// The value is not a finite number.
  InvalidValue,
  /// The argument counts are not 1 <= minimum <= maximum (or maximum AnyArgumentCount).
  InvalidCount,
  /// No callback was given.
  MissingFunction,
  /// The engine holds as many host functions as it can (MaxHostFunctions).
  TooManyFunctions,
  /// The call came from inside an evaluation of the same engine (a host function or a message
  /// box), where the table must not change.
  Busy,
};

/// The maximum of a host function that takes any number of arguments from its minimum on.
inline constexpr int AnyArgumentCount = -1;
/// The most host functions one engine holds.
inline constexpr std::size_t MaxHostFunctions = 200;

/// The argument values of one call of a host function, in order: for one argument the value
/// itself, for several the items of the list as the list functions read them (15 significant
/// digits, the language's rule for values that pass through argument lists).
class FunctionArguments {
 public:
  FunctionArguments(const double* values, std::size_t count) : values_(values), count_(count) {}
  std::size_t size() const { return count_; }
  const double* data() const { return values_; }
  double operator[](std::size_t index) const { return values_[index]; }
  const double* begin() const { return values_; }
  const double* end() const { return values_ + count_; }

 private:
  const double* values_;
  std::size_t count_;
};

/// A host function: returns its result, or nothing when it fails for these arguments (the
/// evaluation then raises error 5, as a built-in function's domain error). An exception other
/// than std::bad_alloc counts as a failure too.
using HostFunction = std::function<std::optional<double>(FunctionArguments)>;

/// One variable of the table: its name (lower case) and value. The name stays valid until the
/// table changes.
struct VariableView {
  std::u16string_view Name;
  double Value = 0;
};

class EngineState;

/// The variables of an engine in the order they were created, for range-for.
class VariableRange {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = VariableView;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = VariableView;
    iterator(const EngineState* engine, std::size_t index) : engine_(engine), index_(index) {}
    inline VariableView operator*() const;
    iterator& operator++() {
      ++index_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const iterator& other) const { return index_ == other.index_; }
    bool operator!=(const iterator& other) const { return index_ != other.index_; }

   private:
    const EngineState* engine_;
    std::size_t index_;
  };

  VariableRange(const EngineState* engine, std::size_t count) : engine_(engine), count_(count) {}
  iterator begin() const { return {engine_, 0}; }
  iterator end() const { return {engine_, count_}; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  const EngineState* engine_;
  std::size_t count_;
};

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
  /// An engine with the language's 43 functions (StandardFunctions) that shows no message box.
  NUMBREL_API EngineState();
  /// functions applies the language's functions (null: an engine without functions, where
  /// every call of a built-in function raises error 4); presenter shows the first error of each
  /// evaluation when ErrorShowEnabled is on (null: nothing is shown). Neither is owned; both
  /// must outlive the instance.
  NUMBREL_API explicit EngineState(const FunctionDispatcher* functions, MessagePresenter* presenter = nullptr);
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
  /// Returns the code of the last error that the last evaluation raised, -1 when it raised
  /// none: the control's ErrorNumber. An evaluation may raise several errors; the message box
  /// shows the first (FirstErrorCode).
  std::int16_t ErrorNumber() const { return errorCaptured_ ? lastErrorCode_ : std::int16_t{-1}; }
  /// Returns the code of the first error that the last evaluation raised, the one the message
  /// box shows, -1 when it raised none. «2ex» raises 5 and then 4: FirstErrorCode is 5,
  /// ErrorNumber 4.
  NUMBREL_API std::int16_t FirstErrorCode() const;
  /// Returns the text at which the first error of the last evaluation was raised, where the
  /// engine knows it: the name or number refused by the rewriting («1x», "inf", the constant
  /// assigned), the unrecognized character, the malformed scientific literal («2ex»), the
  /// function whose argument failed (by its own name: "sqr" for sqrt), the operator that
  /// failed ("/", "^"), the literal out of range. Empty when no error was raised or the engine
  /// does not know it (a blank line, a line with nothing to evaluate, nesting too deep).
  /// FirstErrorCode and ErrorDetail already tell the first error inside the presenter's
  /// ShowMessage, so that a presenter can show the detail after the message.
  NUMBREL_API const std::u16string& ErrorDetail() const;

  bool ErrorShowEnabled() const { return errorShowEnabled_; }
  void SetErrorShowEnabled(bool enabled) { errorShowEnabled_ = enabled; }
  const std::u16string& ErrorWindowCaption() const { return errorWindowCaption_; }
  /// Stores caption unchanged (the blank rule of the control is CaptionForPut's).
  void SetErrorWindowCaption(std::u16string caption) { errorWindowCaption_ = std::move(caption); }
  std::int32_t ApproximateBit() const { return approximateBit_; }
  void SetApproximateBit(std::int32_t places) { approximateBit_ = places; }

  void SetPresenter(MessagePresenter* presenter) { presenter_ = presenter; }

  /// The language of the message box text (Chinese unless set).
  NUMBREL_API MessageLanguage Messages() const;
  /// Sets the language of the message box text. A caption that is the default of the language
  /// before becomes the default of the new one; any other caption stays.
  NUMBREL_API void SetMessages(MessageLanguage language);

  /// The number of variables in the table.
  NUMBREL_API std::size_t VariableCount() const;
  /// Returns variable index (0-based, below VariableCount) of the table.
  NUMBREL_API VariableView VariableAt(std::size_t index) const;
  /// The variables in the order they were created.
  VariableRange Variables() const { return VariableRange(this, VariableCount()); }

  /// Returns the value of the variable name, or nothing when the table holds none. Names are
  /// read as the language reads them: A to Z count as a to z ("X" finds x), and nothing else
  /// is changed (no spaces are trimmed).
  NUMBREL_API std::optional<double> Variable(std::u16string_view name) const;
  NUMBREL_API std::optional<double> Variable(std::string_view name) const;
  /// Gives the variable name (created when absent, at the end of the table) the finite value
  /// value. The name must be one that an expression reads as a variable, under the same case
  /// rule as Variable. The listing shows the change from the next evaluation on, or at once
  /// when it is read before.
  NUMBREL_API Status SetVariable(std::u16string_view name, double value);
  NUMBREL_API Status SetVariable(std::string_view name, double value);

  /// Adds the host function name, which takes minArgs to maxArgs arguments (maxArgs
  /// AnyArgumentCount: no upper bound), or replaces the host function of that name. Expressions
  /// then call it as they call a built-in function: "name(1, 2)". A call with another number of
  /// arguments, or one for which function fails, raises error 5; a result is rounded to
  /// ApproximateBit places as a built-in function's is; an infinite result raises 6, one that
  /// is not a number 9. The name follows the rules of SetVariable and must not be a built-in
  /// function or alias, a constant or a word operator. A variable of the same name stays in
  /// the table, but expressions read the name as the function.
  NUMBREL_API Status DefineFunction(std::u16string_view name, int minArgs, int maxArgs, HostFunction function);
  NUMBREL_API Status DefineFunction(std::string_view name, int minArgs, int maxArgs, HostFunction function);
  /// The number of host functions.
  NUMBREL_API std::size_t HostFunctionCount() const;

 private:
  struct Impl;
  void RaiseEvalError(EvalErrorCode code, std::u16string_view detail = {});
  bool StartOtherLine(std::u16string& exp, std::u16string& result, bool plainAgain);
  void Evaluate(std::u16string& result);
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

inline VariableView VariableRange::iterator::operator*() const { return engine_->VariableAt(index_); }

}  // namespace numbrel
