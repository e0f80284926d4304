#pragma once
// The tokenizer read literally: the unread rest of the text, the current token and its type,
// and NextToken cutting one token off the front of the rest each time, by the reference's own
// braced tables and character tests (StepwiseLexical.h). The engine's tokenizer must hand out
// exactly these tokens.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/EvalError.h"
#include "engine/TokenKinds.h"
#include "engine/VariableTable.h"

namespace numbrel::reference {

class StepwiseTokenizer {
 public:
  StepwiseTokenizer(VariableTable& variables, ErrorSink& errors) : variables_(variables), errors_(errors) {}

  /// Makes text the unread rest; no token is current.
  void Load(std::u16string text);

  /// Replaces the current token by the one at the front of the rest.
  void NextToken();

  /// Puts the current token back in front of the rest, followed by a space, and makes the
  /// variable name current again.
  void PutBackVariable(std::u16string_view name);

  std::u16string_view CurrentToken() const { return token_; }
  TokenType CurrentTokenType() const { return type_; }
  /// The delimiter the current token is, None when it is no delimiter.
  Delimiter CurrentDelimiter() const;
  /// The function the current function name denotes.
  FunctionId CurrentFunction() const;
  /// The table position of the current variable.
  std::size_t CurrentVariable() const { return variables_.Find(token_); }

 private:
  VariableTable& variables_;
  ErrorSink& errors_;
  // The unread rest is rest_ from start_ on.
  std::u16string rest_;
  std::size_t start_ = 0;
  std::u16string token_;
  TokenType type_ = TokenType::None;
};

}  // namespace numbrel::reference
