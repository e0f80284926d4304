#pragma once
// The tokens of the rewritten expression and the reader that hands them out one at a time,
// creating each variable the first time its name is read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EvalError.h"
#include "engine/Lexical.h"
#include "engine/NumberReading.h"
#include "engine/VariableTable.h"

namespace numbrel {

class HostFunctionTable;

/// What a token of type None stands for.
enum class TokenStop : std::uint8_t {
  End,           ///< the text is used up
  Unrecognized,  ///< a character that begins no token: reading it raises code 3, each time
  Refill,        ///< the end of the tokens cut so far; more of the text follows
};

/// One token of the canonical text, as NextToken finds it. A name stays unresolved until it is
/// read, so that a variable is created only then.
struct Token {
  TokenType Type = TokenType::None;
  Delimiter Delim = Delimiter::None;
  FunctionId Function = FunctionId::Alias;
  TokenStop Stop = TokenStop::End;  ///< for a token of type None
  bool HasShortValue = false;       ///< a short decimal literal whose value is ShortValue; false for any other token
  /// Cut in advance only: the group "(10^" exponent ")" of a scientific literal, exponent a
  /// short literal with its sign (Text), and ShortValue the power, which the "^" computes
  /// without an error; reading the token reads the group.
  bool TenPower = false;
  std::size_t Length = 0;
  const char16_t* Text = nullptr;   ///< the token's characters, which outlive the reading
  double ShortValue = 0;

  std::u16string_view View() const { return {Text, Length}; }
};

/// The tokens of a line, the last of them of type None, and the lower-case names they point to.
/// The room is kept from line to line, so that cutting a line seldom allocates.
struct TokenList {
  std::vector<Token> Room;
  std::u16string Names;
};

/// What cuts the tokens of one text a window at a time, in order, for the tokenizer.
class TokenSource {
 public:
  /// Writes the next tokens from room on, about tokens of them and never more than
  /// tokens + TokenSourceSlack, and after them one of type None: the end of the text or a
  /// refill. Returns how many it wrote, the last included.
  virtual std::size_t CutNext(Token* room, std::size_t tokens) = 0;

 protected:
  ~TokenSource() = default;
};

/// The room beyond its tokens that a TokenSource may write into.
inline constexpr std::size_t TokenSourceSlack = 32;

/// A reading position among tokens: the current token and, for a variable, its table
/// position.
class TokenPosition {
 public:
  /// Makes the variable token read just before the current one current again, with its table
  /// position: the current token is put back.
  void PutBackVariable(std::size_t variableIndex) {
    --current_;
    variableIndex_ = variableIndex;
  }

  const Token& Current() const { return *current_; }
  std::u16string_view CurrentToken() const { return current_->View(); }
  TokenType CurrentTokenType() const { return current_->Type; }
  Delimiter CurrentDelimiter() const { return current_->Delim; }
  FunctionId CurrentFunction() const { return current_->Function; }
  /// The table position of the current variable token.
  std::size_t CurrentVariable() const { return variableIndex_; }

 protected:
  TokenPosition(const Token* current, std::size_t variableIndex) : current_(current), variableIndex_(variableIndex) {}

  const Token* current_;
  std::size_t variableIndex_;
};

/// Hands out the tokens of one expression, one per NextToken.
class Tokenizer : public TokenPosition {
 public:
  Tokenizer(VariableTable& variables, ErrorSink& errors)
      : TokenPosition(&start_, 0), variables_(variables), errors_(errors) {}
  Tokenizer(const Tokenizer&) = delete;  // the current token may be the instance's own
  Tokenizer& operator=(const Tokenizer&) = delete;

  /// Makes the tokenizer read the names of hosts (which outlives it) as function names when it
  /// cuts a text itself; null: only the built-in names.
  void SetHostFunctions(const HostFunctionTable* hosts) { hosts_ = hosts; }

  /// The room that a reader of a whole line cuts its tokens into before StartCutTokens.
  TokenList& CutRoom() { return cut_; }
  /// Starts reading the tokens in CutRoom (in order, the last of type None) and reads the
  /// first of them: it is current, as after the first NextToken.
  void StartCutTokens() {
    first_ = cut_.Room.data();
    current_ = first_;
    if (current_->Type == TokenType::Variable) {
      variableIndex_ = variables_.FindOrAdd(current_->View());
    } else if (current_->Type == TokenType::None) {
      current_ = Arrive(current_, variableIndex_);
    }
  }

  /// Starts reading the tokens that source cuts, a window at a time; no token is current yet.
  /// source must stay alive while they are read.
  void StartSource(TokenSource& source);

  /// Starts reading text, taking its characters, and cuts it into tokens a window at a time as
  /// they are read, so that the room taken does not grow with the text. text receives the room
  /// of the text read before. No token is current yet.
  void Swap(std::u16string& text);

  /// Replaces the current token by the next one. At the end of the text the token is empty
  /// and of type None. A character that begins no token raises UnrecognizedCharacter, leaves
  /// the token empty and consumes nothing.
  void NextToken() { Step(current_, variableIndex_); }

  /// NextToken on a position held elsewhere (TokenCursor): current, and the table position of
  /// the current variable.
  void Step(const Token*& current, std::size_t& variableIndex) {
    if (current->Type != TokenType::None) [[likely]] {
      ++current;
      if (current->Type == TokenType::Variable) {
        variableIndex = variables_.FindOrAdd(current->View());
        return;
      }
      if (current->Type != TokenType::None) [[likely]] return;
    }
    current = Arrive(current, variableIndex);
  }


 private:
  friend class TokenCursor;

  // What NextToken does at a token of type None: the start, a refill, a stop. Returns the new
  // current token.
  const Token* Arrive(const Token* current, std::size_t& variableIndex);
  void CutWindow();

  VariableTable& variables_;
  ErrorSink& errors_;
  // Before the first NextToken: a token of type None that is none of the tokens.
  Token start_;
  // The tokens being read: cut_ for a line cut whole, window_ for a text cut as it is read.
  const Token* first_ = nullptr;
  TokenList cut_;
  // A text cut as it is read: its characters, the reading position and its end, the trailing
  // spaces left out.
  std::u16string text_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  // What cuts the windows instead of the text, when there is one.
  TokenSource* source_ = nullptr;
  const HostFunctionTable* hosts_ = nullptr;
  std::vector<Token> window_;
  std::size_t windowCount_ = 0;  // the tokens in window_, the one that ends them included
};

/// The reading position of a tokenizer, held by its reader for the time it reads (so that the
/// position stays at hand), and handed back by Store.
class TokenCursor : public TokenPosition {
 public:
  explicit TokenCursor(Tokenizer& tokens) : TokenPosition(tokens.current_, tokens.variableIndex_), tokens_(tokens) {}
  TokenCursor(const TokenCursor&) = delete;
  TokenCursor& operator=(const TokenCursor&) = delete;

  /// Makes the tokenizer's position this cursor's.
  void Store() {
    tokens_.current_ = current_;
    tokens_.variableIndex_ = variableIndex_;
  }

  void NextToken() { tokens_.Step(current_, variableIndex_); }
  /// NextToken where the current token is a word (a number, a variable or a function name),
  /// which the next token is not: the two would be one word.
  void NextAfterOperand() {
    ++current_;
    if (current_->Type == TokenType::None) [[unlikely]] ArriveAtStop();
  }
  /// NextToken where the current token is a delimiter.
  void NextAfterDelimiter() {
    ++current_;
    if (current_->Type == TokenType::Variable) {
      variableIndex_ = tokens_.variables_.FindOrAdd(current_->View());
    } else if (current_->Type == TokenType::None) [[unlikely]] {
      ArriveAtStop();
    }
  }

 private:
  // The end of a line's tokens, every line's last, needs nothing more.
  void ArriveAtStop() {
    if (current_->Stop != TokenStop::End) current_ = tokens_.Arrive(current_, variableIndex_);
  }

  Tokenizer& tokens_;
};

}  // namespace numbrel
