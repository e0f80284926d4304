#pragma once
// Cuts the rewritten expression into tokens, one per call, creating each variable the first
// time its name is read.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/EvalError.h"
#include "engine/Lexical.h"
#include "engine/VariableTable.h"

namespace numbrel {

/// The lexer state: the rewritten text, the reading position and the current token.
class Tokenizer {
 public:
  Tokenizer(VariableTable& variables, ErrorSink& errors) : variables_(variables), errors_(errors) {}

  /// Starts reading text, taking its characters; no token is current yet. text receives the
  /// room of the text read before, so that its caller can fill it again without allocating.
  void Swap(std::u16string& text);

  /// Replaces the current token by the next one. At the end of the text the token is empty
  /// and of type None. A character that begins no token raises UnrecognizedCharacter, leaves
  /// the token empty and consumes nothing.
  void NextToken();

  /// Makes the variable token read at resumePosition current again, the text after it unread:
  /// the token that followed it is put back.
  void PutBackVariable(std::u16string_view name, std::size_t variableIndex, std::size_t resumePosition);

  std::u16string_view CurrentToken() const { return token_; }
  TokenType CurrentTokenType() const { return type_; }
  Delimiter CurrentDelimiter() const { return delimiter_; }
  FunctionId CurrentFunction() const { return function_; }
  /// The table position of the current variable token.
  std::size_t CurrentVariable() const { return variableIndex_; }
  /// The position just after the current token.
  std::size_t Position() const { return position_; }

 private:
  void ReadDelimiter(Delimiter single);
  void ReadWord(bool isName);

  VariableTable& variables_;
  ErrorSink& errors_;
  std::u16string text_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::u16string_view token_;
  TokenType type_ = TokenType::None;
  Delimiter delimiter_ = Delimiter::None;
  FunctionId function_ = FunctionId::Alias;
  std::size_t variableIndex_ = 0;
};

}  // namespace numbrel
