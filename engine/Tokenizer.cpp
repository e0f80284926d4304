#include "engine/Tokenizer.h"

#include "engine/HostFunctions.h"

namespace numbrel {
namespace {

// The character (one or a surrogate pair) that a token of type Unrecognized stops at, or
// nothing when the token does not tell.
std::u16string_view UnrecognizedText(const Token& token) {
  if (token.Text == nullptr) return {};
  const bool pair = token.Text[0] >= 0xD800 && token.Text[0] <= 0xDBFF && token.Text[1] >= 0xDC00 && token.Text[1] <= 0xDFFF;
  return {token.Text, pair ? std::size_t{2} : std::size_t{1}};
}

// How many tokens of a text are cut at a time, and the room of a window: those, and the token
// that ends them.
constexpr std::size_t WindowTokens = 256;
constexpr std::size_t WindowRoom = WindowTokens + 1;

}  // namespace

const Token* Tokenizer::Arrive(const Token* current, std::size_t& variableIndex) {
  for (;;) {
    if (current->Type == TokenType::Variable) {
      variableIndex = variables_.FindOrAdd(current->View(), current->NameKey);
      return current;
    }
    if (current->Type != TokenType::None) return current;
    switch (current->Stop) {
      case TokenStop::End: return current;
      case TokenStop::Unrecognized:
        errors_.RaiseEvalErrorAt(EvalErrorCode::UnrecognizedCharacter, UnrecognizedText(*current));
        return current;
      case TokenStop::Refill:
        current = source_->NextTokens();
        continue;
    }
  }
}

void CanonicalTextReader::Start(std::u16string& text) {
  text_.swap(text);
  position_ = 0;
  // Trailing spaces never belong to a token; the rewritten text has none, but the reader
  // accepts any text.
  end_ = text_.size();
  while (end_ > 0 && text_[end_ - 1] == u' ') --end_;
  run_.Reset();
}

// Cuts the next tokens of the text and ends them with a token of type None: the end, an
// unrecognized character or a refill.
const Token* CanonicalTextReader::NextTokens() {
  Token* const first = run_.Open(WindowRoom);
  Token* next = first;
  const char16_t* const text = text_.data();
  for (std::size_t cut = 0; cut < WindowTokens; ++cut) {
    while (position_ < end_ && text[position_] == u' ') ++position_;
    Token& token = *next++;
    token = Token{};
    if (position_ >= end_) {
      run_.Close(next);
      return first;
    }
    const std::size_t start = position_;
    const char16_t c = text[start];
    if (const Delimiter single = SingleDelimiter(c); single != Delimiter::None) {
      const Delimiter pair = end_ - start >= PairReach ? DoubleDelimiter(c, text[start + 1]) : Delimiter::None;
      token.Type = TokenType::Delimiter;
      token.Delim = pair != Delimiter::None ? pair : single;
      position_ += pair != Delimiter::None ? 2 : 1;
    } else if (IsNameStart(c) || IsNumberStart(c)) {
      while (position_ < end_ && !IsTokenEnd(text[position_])) ++position_;
      const std::u16string_view word(text + start, position_ - start);
      if (!IsNameStart(c)) {
        token.Type = TokenType::Number;
        token.HasShortValue = TryReadShortDecimal(word, token.ShortValue);
      } else if (const auto function = LookupFunction(word)) {
        token.Type = TokenType::Function;
        token.Function = *function;
      } else if (const auto host = hosts_ != nullptr ? hosts_->Find(word) : std::nullopt) {
        token.Type = TokenType::Function;
        token.Function = *host;
      } else {
        token.Type = TokenType::Variable;
        token.NameKey = VariableTable::KeyOf(word);
      }
    } else {
      token.Stop = TokenStop::Unrecognized;
      token.Text = text + start;  // the character, for the error's detail; the token stays empty
      token.Length = 0;
      run_.Close(next);
      return first;
    }
    token.Text = text + start;
    token.Length = position_ - start;
  }
  Token& refill = *next++;
  refill = Token{};
  refill.Stop = TokenStop::Refill;
  run_.Close(next);
  return first;
}

}  // namespace numbrel
