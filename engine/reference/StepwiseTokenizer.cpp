/*
 * Cuts an expression into tokens from front to back. Load sets the text, each NextToken call
 * replaces the current token and type, and the accessors interpret that pair. An empty token of
 * type None means nothing was loaded, the text has ended or a character was refused.
 */
#include "engine/reference/StepwiseTokenizer.h"

#include <utility>

#include "engine/reference/StepwiseLexical.h"

namespace numbrel::reference {

void StepwiseTokenizer::Load(std::u16string text) {
  rest_ = std::move(text);
  start_ = 0;
  token_.clear();
  type_ = TokenType::None;
}

void StepwiseTokenizer::NextToken() {
  // 1. No token.
  type_ = TokenType::None;
  token_.clear();
  // 2. The spaces around the rest go.
  while (start_ < rest_.size() && rest_[start_] == u' ') ++start_;
  while (rest_.size() > start_ && rest_.back() == u' ') rest_.pop_back();
  // 3. Nothing is left.
  if (start_ == rest_.size()) return;
  // 4. The token that the first character begins.
  const std::u16string_view rest = std::u16string_view(rest_).substr(start_);
  const char16_t c = rest[0];
  std::size_t length = 0;
  if (IsDelimiterText(rest.substr(0, 1))) {
    // Two characters only when at least three remain.
    length = rest.size() >= 3 && IsDelimiterText(rest.substr(0, 2)) ? 2 : 1;
    type_ = TokenType::Delimiter;
  } else if (IsNameStart(c) || IsNumberStart(c)) {
    // Only IsTokenEnd stops the run, and a space does not: "2x+1" yields the Number "2x".
    length = 1;
    while (length < rest.size() && !IsTokenEnd(rest[length])) ++length;
    if (!IsNameStart(c)) {
      type_ = TokenType::Number;
    } else if (IsFunctionName(rest.substr(0, length))) {
      type_ = TokenType::Function;
    } else {
      type_ = TokenType::Variable;
      // Reading a name is enough to enter it in the table, so CurrentVariable can find it later.
      variables_.FindOrAdd(rest.substr(0, length));
    }
  } else {
    errors_.RaiseEvalError(EvalErrorCode::UnrecognizedCharacter);
    // start_ stays put, so another call meets the same character and raises again.
    return;
  }
  // 5. The characters taken.
  token_ = rest.substr(0, length);
  start_ += length;
}

// Undoes one step of lookahead; name must be a copy, because NextToken has overwritten token_.
void StepwiseTokenizer::PutBackVariable(std::u16string_view name) {
  rest_ = token_ + u" " + rest_.substr(start_);
  start_ = 0;
  token_ = name;
  type_ = TokenType::Variable;
}

Delimiter StepwiseTokenizer::CurrentDelimiter() const {
  return type_ == TokenType::Delimiter ? DelimiterOf(token_) : Delimiter::None;
}

FunctionId StepwiseTokenizer::CurrentFunction() const { return FunctionOf(token_); }

}  // namespace numbrel::reference
