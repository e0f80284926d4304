#include "engine/Tokenizer.h"

#include <utility>

namespace numbrel {

void Tokenizer::Start() {
  position_ = 0;
  read_ = Token{};
  current_ = &read_;
}

void Tokenizer::Swap(std::u16string& text) {
  text_.swap(text);
  cut_ = false;
  Start();
  // Trailing spaces never belong to a token; the rewritten text has none, but the reader
  // accepts any text.
  end_ = text_.size();
  while (end_ > 0 && text_[end_ - 1] == u' ') --end_;
}

void Tokenizer::SwapTokens(std::u16string& text, TokenList& tokens) {
  text_.swap(text);
  std::swap(tokens_, tokens);
  cut_ = true;
  Start();
  end_ = tokens_.Count;
}

void Tokenizer::ReadToken() {
  read_ = Token{};
  current_ = &read_;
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
  read_.Delim = single;
  if (end_ - position_ >= 3) {
    const Delimiter pair = DoubleDelimiter(text_[position_], text_[position_ + 1]);
    if (pair != Delimiter::None) {
      read_.Delim = pair;
      length = 2;
    }
  }
  read_.Type = TokenType::Delimiter;
  read_.Begin = position_;
  read_.Length = length;
  position_ += length;
}

void Tokenizer::ReadWord(bool isName) {
  const std::size_t start = position_;
  while (position_ < end_ && !IsTokenEnd(text_[position_])) ++position_;
  read_.Begin = start;
  read_.Length = position_ - start;
  if (!isName) {
    read_.Type = TokenType::Number;
    return;
  }
  if (const auto function = LookupFunction(CurrentToken())) {
    read_.Type = TokenType::Function;
    read_.Function = *function;
    return;
  }
  read_.Type = TokenType::Variable;
  variableIndex_ = variables_.FindOrAdd(CurrentToken());
}

void Tokenizer::PutBackVariable(std::u16string_view name, std::size_t variableIndex,
                                std::size_t resumePosition) {
  variableIndex_ = variableIndex;
  position_ = resumePosition;
  if (cut_) {
    current_ = &tokens_.Room[resumePosition - 1];
    return;
  }
  read_ = Token{};
  read_.Type = TokenType::Variable;
  read_.Begin = static_cast<std::size_t>(name.data() - text_.data());
  read_.Length = name.size();
  current_ = &read_;
}

}  // namespace numbrel
