#include "engine/Tokenizer.h"

namespace numbrel {

void Tokenizer::Swap(std::u16string& text) {
  text_.swap(text);
  position_ = 0;
  // Trailing spaces never belong to a token; the rewritten text has none, but the reader
  // accepts any text.
  end_ = text_.size();
  while (end_ > 0 && text_[end_ - 1] == u' ') --end_;
  token_ = {};
  type_ = TokenType::None;
  delimiter_ = Delimiter::None;
}

void Tokenizer::NextToken() {
  type_ = TokenType::None;
  delimiter_ = Delimiter::None;
  token_ = {};
  while (position_ < end_ && text_[position_] == u' ') ++position_;
  if (position_ >= end_) return;
  const char16_t first = text_[position_];
  if (const Delimiter single = SingleDelimiter(first); single != Delimiter::None) {
    ReadDelimiter(single);
  } else if (IsNameStart(first)) {
    ReadWord(true);
  } else if (IsNumberStart(first)) {
    ReadWord(false);
  } else {
    errors_.RaiseEvalError(EvalErrorCode::UnrecognizedCharacter);
  }
}

// A two-character delimiter is taken only when at least three characters remain.
inline void Tokenizer::ReadDelimiter(Delimiter single) {
  std::size_t length = 1;
  delimiter_ = single;
  if (end_ - position_ >= 3) {
    const Delimiter pair = DoubleDelimiter(text_[position_], text_[position_ + 1]);
    if (pair != Delimiter::None) {
      delimiter_ = pair;
      length = 2;
    }
  }
  token_ = std::u16string_view(text_).substr(position_, length);
  position_ += length;
  type_ = TokenType::Delimiter;
}

void Tokenizer::ReadWord(bool isName) {
  const std::size_t start = position_;
  while (position_ < end_ && !IsTokenEnd(text_[position_])) ++position_;
  token_ = std::u16string_view(text_).substr(start, position_ - start);
  if (!isName) {
    type_ = TokenType::Number;
    return;
  }
  if (const auto function = LookupFunction(token_)) {
    type_ = TokenType::Function;
    function_ = *function;
    return;
  }
  type_ = TokenType::Variable;
  variableIndex_ = variables_.FindOrAdd(token_);
}

void Tokenizer::PutBackVariable(std::u16string_view name, std::size_t variableIndex,
                                std::size_t resumePosition) {
  token_ = name;
  type_ = TokenType::Variable;
  delimiter_ = Delimiter::None;
  variableIndex_ = variableIndex;
  position_ = resumePosition;
}

}  // namespace numbrel
