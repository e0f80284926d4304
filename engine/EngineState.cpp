#include "engine/EngineState.h"

#include <cmath>
#include <new>
#include <stdexcept>

#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "engine/Conversions.h"
#include "engine/Evaluator.h"
#include "engine/FrontEnd.h"
#include "engine/HostFunctions.h"
#include "engine/Normalize.h"
#include "engine/Rewrite.h"
#include "engine/Tokenizer.h"
#include "engine/VariableTable.h"

namespace numbrel {
namespace {

bool IsBlank(std::u16string_view text) {
  return text.find_first_not_of(u' ') == std::u16string_view::npos;
}

}  // namespace

std::u16string CaptionForPut(std::u16string_view newValue) {
  return IsBlank(newValue) ? std::u16string(BlankReplacementCaption) : std::u16string(newValue);
}

// The instance's private part; it is also where the stages of an evaluation report their
// errors, so that the public class needs no internal base.
struct EngineState::Impl final : ErrorSink {
  Impl(EngineState& owner, const FunctionDispatcher* functions)
      : Owner(owner),
        Tokens(Variables, *this),
        HostDispatcher(Hosts, functions),
        Functions(functions),
        Context{Variables, *this, functions, Arguments, HasArgumentList, OpenItems, Random, -1} {
    Canonical.SetHostFunctions(&Hosts);
  }

  void RaiseEvalError(EvalErrorCode code) override { Owner.RaiseEvalError(code); }
  void RaiseEvalErrorAt(EvalErrorCode code, std::u16string_view detail) override { Owner.RaiseEvalError(code, detail); }

  EngineState& Owner;

  VariableTable Variables;
  Tokenizer Tokens;
  ArgumentList Arguments;
  bool HasArgumentList = false;
  std::vector<double> OpenItems;
  // The two ways of reading a line into tokens: the fast front end, and the tokenizer's
  // reading of the rewritten text (with the room of the text rewritten last).
  PlainLineReader PlainLine;
  CanonicalTextReader Canonical;
  std::u16string Rewritten;
  RandomState Random;
  // The listing is built when it is read: it stands for the table as the last evaluation that
  // reached the evaluator left it, and the table changes only in such evaluations.
  std::u16string VarsList;
  bool VarsListStale = false;
  HostFunctionTable Hosts;
  HostFunctionDispatcher HostDispatcher;
  // What the evaluation of a line uses: the functions, the host functions (null while there are
  // none), and whether the fast front end reads plain lines. It knows the built-in names only:
  // once a host function exists, the functions are HostDispatcher's and every line is
  // rewritten.
  const FunctionDispatcher* Functions;
  const HostFunctionTable* ActiveHosts = nullptr;
  bool ReadsPlainLines = true;

  void UseHostFunctions() {
    Functions = &HostDispatcher;
    ActiveHosts = &Hosts;
    ReadsPlainLines = false;
  }
  // The code of the first error of the evaluation, while ErrorCaptured is true.
  std::int16_t FirstError = 0;
  std::u16string Detail;  // the first error's detail, while ErrorCaptured is true
  // The message box of the first error is being shown: the first error's code and detail are
  // already those of this evaluation.
  bool ShowingFirst = false;
  MessageLanguage Language = MessageLanguage::Chinese;
  // What every evaluation reads and changes besides the tokens; the functions and the rounding
  // are set for each line.
  EvaluationContext Context;

  void BuildVarsList() {
    VarsList.clear();
    for (std::size_t i = 0; i < Variables.Size(); ++i) {
      VarsList += Variables[i].Name;
      VarsList += u"\t=\t";
      AppendSignedText(VarsList, Variables[i].Value);
      VarsList += u"\r\n";
    }
    VarsListStale = false;
  }
};

EngineState::EngineState(const FunctionDispatcher* functions, MessagePresenter* presenter)
    : impl_(std::make_unique<Impl>(*this, functions)), functions_(functions), presenter_(presenter) {}

EngineState::~EngineState() = default;

void EngineState::RaiseEvalError(EvalErrorCode code, std::u16string_view detail) {
  const auto number = static_cast<std::int16_t>(code);
  if (!errorCaptured_) {
    impl_->FirstError = number;
    impl_->Detail.assign(detail);
    if (errorShowEnabled_ && presenter_ != nullptr) {
      const MessageLanguage language = impl_->Language;
      std::u16string text(ErrorNumberLabel(language));
      text += static_cast<char16_t>(u'0' + number);
      text += u"\r\n";
      text += ErrorMessageLabel(language);
      text += EvalErrorMessage(code, language);
      const CallbackScope callback(impl_->Hosts);
      impl_->ShowingFirst = true;
      try {
        presenter_->ShowMessage(errorWindowCaption_, text);
      } catch (...) {
        impl_->ShowingFirst = false;
        throw;
      }
      impl_->ShowingFirst = false;
    }
    errorCaptured_ = true;
  }
  lastErrorCode_ = number;
}

std::u16string EngineState::GetExpressionValue(std::u16string& exp) {
  std::u16string result;
  GetExpressionValue(exp, result);
  return result;
}

// Turns the expression's value into the result text and the numeric result.
[[gnu::always_inline]] inline void EngineState::Classify(double value, std::u16string& result) {
  // An integer other than 0 below 10^15 passes every test below.
  if (AssignWholeText(result, value)) {
    numericalResult_ = value;
    return;
  }
  if (std::isnan(value)) {
    RaiseEvalError(EvalErrorCode::Overflow);
    numericalResult_ = 0;
    result.assign(ErrorResult);
    return;
  }
  if (std::fabs(value) <= Eps) {
    numericalResult_ = 0;
    result.assign(u"0");
    return;
  }
  if (value >= InfValue) {
    numericalResult_ = InfValue;
    result.assign(u"Inf");
    return;
  }
  if (value <= -InfValue) {
    numericalResult_ = -InfValue;
    result.assign(u"-Inf");
    return;
  }
  numericalResult_ = value;
  AssignText(result, value);
}

// Evaluates the tokens that the tokenizer has started to read, of which there is one at least.
[[gnu::always_inline]] inline void EngineState::Evaluate(std::u16string& result) {
  Impl& impl = *impl_;
  impl.Context.Functions = impl.Functions;
  impl.Context.ApproximateBit = approximateBit_;
  Evaluator evaluator(impl.Context, impl.Tokens);
  const double value = evaluator.Evaluate();
  // Text left over after the whole expression is a syntax error.
  if (!evaluator.Abandoned() && impl.Tokens.CurrentTokenType() != TokenType::None) {
    RaiseEvalError(EvalErrorCode::Syntax);
  }
  Classify(value, result);
  if (errorCaptured_) {
    result.assign(ErrorResult);
    numericalResult_ = 0;
  }
  impl.VarsListStale = true;
}

// A line that the fast front end has not taken as it stands: normalized, its comment cut off,
// and read by the fast front end when normalization made it plain, rewritten step by step
// otherwise. Only a character the front end declined may have become a plain one (plainAgain):
// before it, normalization changes nothing. Returns false when the line's result is known
// without evaluating it.
[[gnu::always_inline]] inline bool EngineState::StartOtherLine(std::u16string& exp, std::u16string& result, bool plainAgain) {
  Impl& impl = *impl_;
  const NormalizedLine line = NormalizeLine(exp);
  if (line.FirstNonSpace == std::u16string::npos) {
    RaiseEvalError(EvalErrorCode::Empty);
    result.clear();
    return false;
  }
  const std::size_t comment = line.FirstApostrophe;
  if (comment != std::u16string::npos) {
    // The head before the comment is blank when the "'" is its first other character.
    if (line.FirstNonSpace == comment) {
      numericalResult_ = 0;
      result.assign(NoteLineResult);
      return false;
    }
    exp.resize(comment);
  }
  if (impl.ReadsPlainLines && plainAgain && impl.PlainLine.Start(exp) == PlainDecline::None) {
    impl.Tokens.Start(impl.PlainLine);
    return true;
  }
  // Only here can a host function have called back (an engine with host functions rewrites
  // every line): the tokens being read must stay as they are.
  if (impl.Hosts.CallingBack) [[unlikely]] {
    throw std::logic_error("numbrel: an engine was asked to evaluate a line inside its own evaluation");
  }
  impl.Rewritten = RewriteExpression(exp, impl, impl.ActiveHosts);
  if (errorCaptured_) {
    numericalResult_ = 0;
    result.assign(ErrorResult);
    return false;
  }
  impl.Canonical.Start(impl.Rewritten);
  impl.Tokens.Start(impl.Canonical);
  // Nothing to read (the fast front end takes no such line).
  if (impl.Tokens.CurrentTokenType() == TokenType::None) {
    RaiseEvalError(EvalErrorCode::Empty);
    numericalResult_ = 0;
    result.assign(ErrorResult);
    return false;
  }
  return true;
}

// Every line is read into tokens by one source that the tokenizer reads: the fast front end
// for a plain line, or the reader of the text that the step-by-step rewriting gives. The fast
// front end first reads the line as it stands, up to its comment: normalization changes none
// of the characters of a head it takes.
void EngineState::GetExpressionValue(std::u16string& exp, std::u16string& result) {
  errorCaptured_ = false;
  Impl& impl = *impl_;
  try {
    const PlainDecline why = impl.ReadsPlainLines ? impl.PlainLine.Start(exp) : PlainDecline::Character;
    if (why == PlainDecline::None) {
      exp.resize(impl.PlainLine.HeadLength());
      impl.Tokens.Start(impl.PlainLine);
    } else if (!StartOtherLine(exp, result, why == PlainDecline::Character)) {
      return;
    }
    Evaluate(result);
  } catch (const std::bad_alloc&) {
    // Out of memory part-way: leave the instance consistent and usable, and let the caller
    // (a component entry point, a program's main) report the failure as such.
    numericalResult_ = 0;
    impl.OpenItems.clear();
    impl.VarsListStale = true;
    throw;
  }
}


std::string EngineState::GetExpressionValue(std::string& exp) {
  std::u16string text = FromUtf8(exp);
  const std::u16string result = GetExpressionValue(text);
  exp = ToUtf8(text);
  return ToUtf8(result);
}

LineValue EngineState::GetExpressionValue(std::u16string_view exp) {
  LineValue value{{}, std::u16string(exp)};
  GetExpressionValue(value.Expression, value.Result);
  return value;
}

Utf8LineValue EngineState::GetExpressionValue(std::string_view exp) {
  std::u16string text = FromUtf8(exp);
  std::u16string result;
  GetExpressionValue(text, result);
  return {ToUtf8(result), ToUtf8(text)};
}

void EngineState::ClearVarList() {
  // Inside an evaluation the tokens hold table positions: the table stays.
  if (impl_->Hosts.CallingBack) return;
  if (impl_->VarsListStale) impl_->BuildVarsList();
  impl_->Variables.Clear();
}

std::u16string EngineState::GetVariableValue(std::u16string_view varName) const {
  const std::size_t index = impl_->Variables.Find(TrimSpaces(varName));
  if (index == VariableTable::npos) return {};
  return NumberToText(impl_->Variables[index].Value);
}

std::string EngineState::GetVariableValue(std::string_view varName) const {
  return ToUtf8(GetVariableValue(FromUtf8(varName)));
}

const std::u16string& EngineState::VarsList() const {
  if (impl_->VarsListStale) impl_->BuildVarsList();
  return impl_->VarsList;
}

std::size_t EngineState::VariableCount() const { return impl_->Variables.Size(); }

VariableView EngineState::VariableAt(std::size_t index) const {
  const VariableRecord& record = impl_->Variables[index];
  return {record.Name, record.Value};
}

const std::u16string& EngineState::ErrorDetail() const {
  static const std::u16string none;
  return errorCaptured_ || impl_->ShowingFirst ? impl_->Detail : none;
}

std::int16_t EngineState::FirstErrorCode() const {
  return errorCaptured_ || impl_->ShowingFirst ? impl_->FirstError : std::int16_t{-1};
}

namespace {

// A name as the language reads it: A to Z as a to z.
std::u16string FoldedName(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded) c = FoldCase(c);
  return folded;
}

}  // namespace

std::optional<double> EngineState::Variable(std::u16string_view name) const {
  const std::size_t index = impl_->Variables.Find(FoldedName(name));
  if (index == VariableTable::npos) return std::nullopt;
  return impl_->Variables[index].Value;
}

std::optional<double> EngineState::Variable(std::string_view name) const { return Variable(FromUtf8(name)); }

Status EngineState::SetVariable(std::u16string_view name, double value) {
  if (impl_->Hosts.CallingBack) return Status::Busy;
  const std::u16string folded = FoldedName(name);
  if (const Status status = CheckHostName(folded); status != Status::Ok) return status;
  if (impl_->Hosts.Find(folded)) return Status::FunctionName;
  if (!std::isfinite(value)) return Status::InvalidValue;
  impl_->Variables[impl_->Variables.FindOrAdd(folded)].Value = value;
  impl_->VarsListStale = true;
  return Status::Ok;
}

Status EngineState::SetVariable(std::string_view name, double value) { return SetVariable(FromUtf8(name), value); }

Status EngineState::DefineFunction(std::u16string_view name, int minArgs, int maxArgs, HostFunction function) {
  if (impl_->Hosts.CallingBack) return Status::Busy;
  std::u16string folded = FoldedName(name);
  if (const Status status = CheckHostName(folded); status != Status::Ok) return status;
  if (minArgs < 1 || (maxArgs != AnyArgumentCount && maxArgs < minArgs)) return Status::InvalidCount;
  if (!function) return Status::MissingFunction;
  const Status status = impl_->Hosts.Define(HostFunctionEntry{std::move(folded), minArgs, maxArgs, std::move(function)});
  if (status == Status::Ok) impl_->UseHostFunctions();
  return status;
}

Status EngineState::DefineFunction(std::string_view name, int minArgs, int maxArgs, HostFunction function) {
  return DefineFunction(FromUtf8(name), minArgs, maxArgs, std::move(function));
}

std::size_t EngineState::HostFunctionCount() const { return impl_->Hosts.Size(); }

MessageLanguage EngineState::Messages() const { return impl_->Language; }

void EngineState::SetMessages(MessageLanguage language) {
  if (errorWindowCaption_ == DefaultCaption(impl_->Language)) errorWindowCaption_ = DefaultCaption(language);
  impl_->Language = language;
}

const char* Version() { return NUMBREL_VERSION_STRING; }

}  // namespace numbrel
