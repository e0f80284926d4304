#pragma once
// Cuts the rewritten expression into tokens, one per call, creating each variable the first
// time its name is read.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EvalError.h"
#include "engine/Lexical.h"
#include "engine/NumberReading.h"
#include "engine/VariableTable.h"

namespace numbrel {

/// One token of a line cut in advance: what NextToken would find in the canonical text at
/// Begin. A name stays unresolved until it is read, so that a variable is created only then.
struct Token {
  TokenType Type = TokenType::None;
  Delimiter Delim = Delimiter::None;
  FunctionId Function = FunctionId::Alias;
  bool HasShortValue = false;  ///< a short decimal literal whose value is ShortValue
  std::size_t Begin = 0;       ///< the token's place in the canonical text
  std::size_t Length = 0;
  double ShortValue = 0;
};

/// The tokens of a line cut in advance: the first Count of Room; the room is kept from line
/// to line, so that cutting a line seldom allocates.
struct TokenList {
  std::vector<Token> Room;
  std::size_t Count = 0;
};

/// The lexer state: the rewritten text, the reading position and the current token.
class Tokenizer {
 public:
  Tokenizer(VariableTable& variables, ErrorSink& errors) : variables_(variables), errors_(errors) {}
  Tokenizer(const Tokenizer&) = delete;  // the current token may be the instance's own
  Tokenizer& operator=(const Tokenizer&) = delete;

  /// Starts reading text as already cut into tokens (in order, none unrecognized), taking the
  /// characters and the tokens; no token is current yet. Both arguments receive the room of the
  /// line read before. NextToken then yields exactly what it would yield reading text itself.
  void SwapTokens(std::u16string& text, TokenList& tokens);

  /// Starts reading text, taking its characters; no token is current yet. text receives the
  /// room of the text read before, so that its caller can fill it again without allocating.
  void Swap(std::u16string& text);

  /// Replaces the current token by the next one. At the end of the text the token is empty
  /// and of type None. A character that begins no token raises UnrecognizedCharacter, leaves
  /// the token empty and consumes nothing.
  void NextToken() {
    if (cut_) {
      TakeToken();
    } else {
      ReadToken();
    }
  }

  /// Makes the variable token read at resumePosition current again, the text after it unread:
  /// the token that followed it is put back.
  void PutBackVariable(std::u16string_view name, std::size_t variableIndex, std::size_t resumePosition);

  std::u16string_view CurrentToken() const { return {text_.data() + current_->Begin, current_->Length}; }
  TokenType CurrentTokenType() const { return current_->Type; }
  Delimiter CurrentDelimiter() const { return current_->Delim; }
  FunctionId CurrentFunction() const { return current_->Function; }
  /// Puts the value of the current number token into value when it is a short decimal
  /// literal; returns false, leaving value alone, for any other literal.
  bool ReadShortValue(double& value) const {
    if (!cut_) return TryReadShortDecimal(CurrentToken(), value);
    if (!current_->HasShortValue) return false;
    value = current_->ShortValue;
    return true;
  }
  /// The table position of the current variable token.
  std::size_t CurrentVariable() const { return variableIndex_; }
  /// The position just after the current token (a token index for a line cut in advance).
  std::size_t Position() const { return position_; }

 private:
  void Start();
  void ReadDelimiter(Delimiter single);
  void ReadWord(bool isName);
  void ReadToken();
  // The next token of a line cut in advance; a variable's name is looked up only now.
  void TakeToken() {
    if (position_ >= end_) {
      current_ = &read_;
      return;
    }
    current_ = &tokens_.Room[position_++];
    if (current_->Type == TokenType::Variable) variableIndex_ = variables_.FindOrAdd(CurrentToken());
  }

  VariableTable& variables_;
  ErrorSink& errors_;
  std::u16string text_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  // The current token: read_, where the reader of the text puts each token (and which stays
  // empty, of type None, for a line cut in advance), or one of the tokens cut in advance.
  Token read_;
  const Token* current_ = &read_;
  std::size_t variableIndex_ = 0;
  // The tokens of a line cut in advance; position_ and end_ then count tokens.
  TokenList tokens_;
  bool cut_ = false;
};

}  // namespace numbrel
