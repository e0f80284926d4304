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

// How many tokens of a text are cut at a time. The window holds them, the one token before
// them (which a variable put back returns to), what a token source writes beyond them, and
// the token that ends them.
constexpr std::size_t WindowTokens = 256;
constexpr std::size_t WindowRoom = 1 + WindowTokens + TokenSourceSlack + 1;

}  // namespace

void Tokenizer::StartSource(TokenSource& source) {
  source_ = &source;
  windowCount_ = 0;
  CutWindow();
  first_ = window_.data();
  current_ = &start_;
}

void Tokenizer::Swap(std::u16string& text) {
  source_ = nullptr;
  text_.swap(text);
  position_ = 0;
  // Trailing spaces never belong to a token; the rewritten text has none, but the reader
  // accepts any text.
  end_ = text_.size();
  while (end_ > 0 && text_[end_ - 1] == u' ') --end_;
  windowCount_ = 0;
  CutWindow();
  first_ = window_.data();
  current_ = &start_;
}

const Token* Tokenizer::Arrive(const Token* current, std::size_t& variableIndex) {
  if (current == &start_) current = first_;
  for (;;) {
    if (current->Type == TokenType::Variable) {
      variableIndex = variables_.FindOrAdd(current->View());
      return current;
    }
    if (current->Type != TokenType::None) return current;
    switch (current->Stop) {
      case TokenStop::End: return current;
      case TokenStop::Unrecognized:
        errors_.RaiseEvalErrorAt(EvalErrorCode::UnrecognizedCharacter, UnrecognizedText(*current));
        return current;
      case TokenStop::Refill:
        CutWindow();
        current = window_.data() + 1;
        continue;
    }
  }
}

// Cuts the next tokens of the text into the window, after the last token of the window before,
// and ends them with a token of type None: the end, an unrecognized character (nothing after it
// is ever read) or a refill.
void Tokenizer::CutWindow() {
  // The room is made once: the window is written over each time.
  if (window_.empty()) window_.resize(WindowRoom);
  std::size_t count = 0;
  if (windowCount_ >= 2) window_[count++] = window_[windowCount_ - 2];
  if (source_ != nullptr) {
    windowCount_ = count + source_->CutNext(window_.data() + count, WindowTokens);
    return;
  }
  const char16_t* const text = text_.data();
  const auto put = [&](const Token& token) { window_[count++] = token; };
  for (std::size_t cut = 0; cut < WindowTokens; ++cut) {
    while (position_ < end_ && text[position_] == u' ') ++position_;
    Token token;
    if (position_ >= end_) {
      put(token);
      windowCount_ = count;
      return;
    }
    const std::size_t start = position_;
    const char16_t first = text[start];
    if (const Delimiter single = SingleDelimiter(first); single != Delimiter::None) {
      // A two-character delimiter is taken only when at least three characters remain.
      const Delimiter pair = end_ - start >= 3 ? DoubleDelimiter(first, text[start + 1]) : Delimiter::None;
      token.Type = TokenType::Delimiter;
      token.Delim = pair != Delimiter::None ? pair : single;
      position_ += pair != Delimiter::None ? 2 : 1;
    } else if (IsNameStart(first) || IsNumberStart(first)) {
      while (position_ < end_ && !IsTokenEnd(text[position_])) ++position_;
      const std::u16string_view word(text + start, position_ - start);
      if (!IsNameStart(first)) {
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
      }
    } else {
      token.Stop = TokenStop::Unrecognized;
      token.Text = text + start;  // the character, for the error's detail; the token stays empty
      token.Length = 0;
      put(token);
      windowCount_ = count;
      return;
    }
    token.Text = text + start;
    token.Length = position_ - start;
    put(token);
  }
  Token refill;
  refill.Stop = TokenStop::Refill;
  put(refill);
  windowCount_ = count;
}

}  // namespace numbrel
