#include "engine/EngineState.h"

#include <cmath>
#include <new>

#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "engine/Conversions.h"
#include "engine/Evaluator.h"
#include "engine/FrontEnd.h"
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
  explicit Impl(EngineState& owner) : Owner(owner), Tokens(Variables, *this) {}

  void RaiseEvalError(EvalErrorCode code) override { Owner.RaiseEvalError(code); }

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
    : impl_(std::make_unique<Impl>(*this)), functions_(functions), presenter_(presenter) {}

EngineState::~EngineState() = default;

void EngineState::RaiseEvalError(EvalErrorCode code) {
  const auto number = static_cast<std::int16_t>(code);
  if (!errorCaptured_) {
    if (errorShowEnabled_ && presenter_ != nullptr) {
      std::u16string text = u"错误号：";
      text += static_cast<char16_t>(u'0' + number);
      text += u"\r\n错误信息：";
      text += EvalErrorMessage(code);
      presenter_->ShowMessage(errorWindowCaption_, text);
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

void EngineState::GetExpressionValue(std::u16string& exp, std::u16string& result) {
  errorCaptured_ = false;
  const NormalizedLine line = NormalizeLine(exp);
  if (line.FirstNonSpace == std::u16string::npos) {
    RaiseEvalError(EvalErrorCode::Empty);
    result.clear();
    return;
  }
  const std::size_t comment = line.FirstApostrophe;
  if (comment != std::u16string::npos) {
    // The head before the comment is blank when the "'" is its first other character.
    if (line.FirstNonSpace == comment) {
      numericalResult_ = 0;
      result.assign(NoteLineResult);
      return;
    }
    exp.resize(comment);
  }
  try {
    Evaluate(exp, result);
  } catch (const std::bad_alloc&) {
    // Out of memory part-way: leave the instance consistent and usable, and let the caller
    // (a component entry point, a program's main) report the failure as such.
    numericalResult_ = 0;
    impl_->OpenItems.clear();
    impl_->VarsListStale = true;
    throw;
  }
}

// A line is read into tokens by the one fast front end when it is plain, and rewritten step by
// step otherwise; either way the evaluator reads the tokens of one source through the
// tokenizer.
void EngineState::Evaluate(const std::u16string& head, std::u16string& result) {
  Impl& impl = *impl_;
  TokenSource* source = &impl.PlainLine;
  if (impl.PlainLine.Start(head) != PlainDecline::None) {
    impl.Rewritten = RewriteExpression(head, impl);
    if (errorCaptured_) {
      numericalResult_ = 0;
      result.assign(ErrorResult);
      return;
    }
    impl.Canonical.Start(impl.Rewritten);
    source = &impl.Canonical;
  }
  impl.Tokens.Start(*source);
  impl.Tokens.NextToken();
  if (impl.Tokens.CurrentTokenType() == TokenType::None) {
    RaiseEvalError(EvalErrorCode::Empty);
    numericalResult_ = 0;
    result.assign(ErrorResult);
    return;
  }
  EvaluationContext context{impl.Variables, impl,          functions_,  impl.Arguments, impl.HasArgumentList,
                            impl.OpenItems, impl.Random, approximateBit_};
  Evaluator evaluator(context, impl.Tokens);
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

// Turns the expression's value into the result text and the numeric result.
void EngineState::Classify(double value, std::u16string& result) {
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
  result.clear();
  AppendText(result, value);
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

}  // namespace numbrel
