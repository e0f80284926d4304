/*
 * Evaluates one line at a time and keeps what can be observed of it. A line is normalized, cut at
 * its comment, rewritten, tokenized and evaluated, and its value is then turned into text. The
 * stages report errors through one sink, the engine object itself, whose codes are emptied at the
 * start of each call. Variables, argument list and random state live in Parts and carry over from
 * line to line.
 */
#include "engine/reference/ReferenceEngine.h"

#include <cmath>
#include <utility>

#include "common/AsciiText.h"
#include "engine/NumberFormatting.h"
#include "engine/Operators.h"
#include "engine/VariableTable.h"
#include "engine/reference/StepwiseEvaluator.h"
#include "engine/reference/StepwiseRewrite.h"
#include "engine/reference/StepwiseTokenizer.h"
#include "numbrel/numbrel.h"

namespace numbrel::reference {
namespace {

// The normalization table written out again, not read from the engine: the reference checks it.
constexpr std::u16string_view FullWidthChars =
    u"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
    u"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ"
    u"０１２３４５６７８９"
    u"～！＠＃＄％＾＆＊（）＿＋｜－＝＼＜＞？，。．／：；＇’‘“”｛｝［］　";
constexpr std::u16string_view HalfWidthChars =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    u"~!@#$%^&*()_+|-=\\<>?,../:;'''\"\"{}[] ";
// The tables are paired by position: 62 letters and digits, then 36 signs. The check catches a
// lost character, but not two that changed places.
static_assert(FullWidthChars.size() == 98 && HalfWidthChars.size() == 98);

bool IsBlank(std::u16string_view text) { return TrimSpaces(text).empty(); }

}  // namespace

void NormalizeCharacters(std::u16string& text) {
  // The replacements are all ASCII and the characters sought are not, so no pass changes what an
  // earlier one wrote.
  for (std::size_t i = 0; i < FullWidthChars.size(); ++i) {
    for (char16_t& c : text) {
      if (c == FullWidthChars[i]) c = HalfWidthChars[i];
    }
  }
}

struct ReferenceEngine::Parts {
  // Variables must stay declared before Tokens, whose constructor receives it: members are built
  // in order of declaration.
  explicit Parts(ErrorSink& errors) : Tokens(Variables, errors) {}

  VariableTable Variables;
  StepwiseTokenizer Tokens;
  ArgumentList Arguments;
  bool HasArgumentList = false;
  std::vector<double> OpenItems;
  RandomState Random;
};

ReferenceEngine::ReferenceEngine(const FunctionDispatcher* functions)
    : parts_(std::make_unique<Parts>(static_cast<ErrorSink&>(*this))), functions_(functions) {}

// Defined here because destroying the unique_ptr needs the complete Parts.
ReferenceEngine::~ReferenceEngine() = default;

std::u16string ReferenceEngine::GetExpressionValue(std::u16string& exp) {
  codes_.clear();
  NormalizeCharacters(exp);
  if (IsBlank(exp)) {
    RaiseEvalError(EvalErrorCode::Empty);
    return u"";
  }
  // Typographic single quotes have become ' by now, so they start a comment as well. Without one,
  // find returns npos and substr takes the whole text.
  const std::size_t comment = exp.find(u'\'');
  const std::u16string head = exp.substr(0, comment);
  if (IsBlank(head)) {
    numericalResult_ = 0;
    return std::u16string(NoteLineResult);
  }
  // The caller gets the normalized text before the comment: "1+2 'sum" comes back as "1+2 ".
  exp = head;
  return Evaluate(head);
}

std::u16string ReferenceEngine::Evaluate(std::u16string_view head) {
  Parts& parts = *parts_;
  std::u16string rewritten = RewriteExpression(head, *this);
  if (ErrorCaptured()) {
    numericalResult_ = 0;
    return std::u16string(ErrorResult);
  }
  parts.Tokens.Load(std::move(rewritten));
  parts.Tokens.NextToken();
  if (parts.Tokens.CurrentToken().empty()) {
    RaiseEvalError(EvalErrorCode::Empty);
    numericalResult_ = 0;
    return std::u16string(ErrorResult);
  }
  EvaluationContext context{parts.Variables, *this,        functions_,     parts.Arguments, parts.HasArgumentList,
                            parts.OpenItems, parts.Random, approximateBit_};
  StepwiseEvaluator evaluator(context, parts.Tokens);
  const double value = evaluator.Evaluate();
  // Text left over after the whole expression is a syntax error.
  if (!evaluator.Abandoned() && parts.Tokens.CurrentTokenType() != TokenType::None) {
    RaiseEvalError(EvalErrorCode::Syntax);
  }
  // Classify can raise an error of its own, so the errors are checked after it. The listing is
  // built even after an error, since assignments made on the way remain.
  std::u16string result = Classify(value);
  if (ErrorCaptured()) {
    result = ErrorResult;
    numericalResult_ = 0;
  }
  BuildVarsList();
  return result;
}

// A value that is not a number is an overflow; then the bounds of "0", "Inf" and "-Inf".
std::u16string ReferenceEngine::Classify(double value) {
  // NaN has to be tested first: it fails each comparison below and would reach NumberToText.
  if (std::isnan(value)) {
    RaiseEvalError(EvalErrorCode::Overflow);
    numericalResult_ = 0;
    return std::u16string(ErrorResult);
  }
  if (std::fabs(value) <= Eps) {
    numericalResult_ = 0;
    return u"0";
  }
  if (value >= InfValue) {
    numericalResult_ = InfValue;
    return u"Inf";
  }
  if (value <= -InfValue) {
    numericalResult_ = -InfValue;
    return u"-Inf";
  }
  numericalResult_ = value;
  return NumberToText(value);
}

void ReferenceEngine::BuildVarsList() {
  varsList_.clear();
  const VariableTable& variables = parts_->Variables;
  for (std::size_t i = 0; i < variables.Size(); ++i) {
    varsList_ += variables[i].Name;
    varsList_ += u"\t=\t";
    varsList_ += NumberToSignedText(variables[i].Value);
    varsList_ += u"\r\n";
  }
}

void ReferenceEngine::ClearVarList() { parts_->Variables.Clear(); }

std::u16string ReferenceEngine::GetVariableValue(std::u16string_view varName) const {
  // The name is trimmed but its case is kept, and Find matches exactly.
  const std::size_t index = parts_->Variables.Find(TrimSpaces(varName));
  if (index == VariableTable::npos) return {};
  return NumberToText(parts_->Variables[index].Value);
}

}  // namespace numbrel::reference
