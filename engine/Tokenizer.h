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
  union {
    double ShortValue = 0;  ///< of a number (HasShortValue, TenPower)
    std::uint64_t NameKey;  ///< of a variable: VariableTable::KeyOf its name, for the look-up
  };

  std::u16string_view View() const { return {Text, Length}; }
};

/// Room for one run of tokens at a time, the last token of the run before kept in front of
/// it, so that a variable put back at the start of a run returns to it. The room is kept from
/// line to line, so that cutting a line seldom allocates.
class TokenRun {
 public:
  /// Forgets the runs before: the next one is a text's first.
  void Reset() { last_ = 0; }
  /// Makes room for count tokens after the kept one and returns where the first goes.
  Token* Open(std::size_t count) {
    if (room_.size() < count + 1) room_.resize(count + 1);
    if (last_ != 0) room_[0] = room_[last_];
    return room_.data() + 1;
  }
  /// Ends the run just before end, one past its token of type None.
  void Close(const Token* end) { last_ = static_cast<std::size_t>(end - room_.data()) - 2; }

 private:
  std::vector<Token> room_ = std::vector<Token>(1);
  std::size_t last_ = 0;  // where the run before has its last token, which is not of type None
};

/// What cuts the tokens of one line a run at a time, in order, for the tokenizer: the fast
/// front end (PlainLineReader) and the reader of rewritten texts (CanonicalTextReader). The
/// tokenizer reads every line through one.
class TokenSource {
 public:
  /// Returns the first token of the next run, which ends in a token of type None: the end of
  /// the text, an unrecognized character (nothing after it is ever read), or a refill (more
  /// runs follow). The token before the first is the last token of the run before.
  virtual const Token* NextTokens() = 0;

 protected:
  ~TokenSource() = default;
};

/// Reads a rewritten (canonical) text, or any text, into its tokens, a window at a time as
/// they are read, so that the room taken does not grow with the text.
class CanonicalTextReader final : public TokenSource {
 public:
  /// Makes the reader read the names of hosts (which outlives it) as function names; null:
  /// only the built-in names.
  void SetHostFunctions(const HostFunctionTable* hosts) { hosts_ = hosts; }

  /// Starts reading text, taking its characters; text receives the room of the text read
  /// before.
  void Start(std::u16string& text);

  const Token* NextTokens() override;

 private:
  TokenRun run_;
  const HostFunctionTable* hosts_ = nullptr;
  // The text, the reading position and its end, the trailing spaces left out.
  std::u16string text_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
};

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

/// Hands out the tokens of one expression, one per NextToken, from the source that cuts them.
class Tokenizer : public TokenPosition {
 public:
  Tokenizer(VariableTable& variables, ErrorSink& errors)
      : TokenPosition(&start_, 0), variables_(variables), errors_(errors) {}
  Tokenizer(const Tokenizer&) = delete;  // the current token may be the instance's own
  Tokenizer& operator=(const Tokenizer&) = delete;

  /// Starts reading the tokens that source cuts and reads the first of them: it is current, as
  /// after a NextToken. source must stay alive while they are read. (A template, so that a
  /// source of a final class is asked for its first run without a virtual call.)
  template <class Source>
  void Start(Source& source) {
    source_ = &source;
    current_ = source.NextTokens();
    if (current_->Type == TokenType::Variable) {
      variableIndex_ = variables_.FindOrAdd(current_->View(), current_->NameKey);
    } else if (current_->Type == TokenType::None) {
      current_ = Arrive(current_, variableIndex_);
    }
  }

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
        variableIndex = variables_.FindOrAdd(current->View(), current->NameKey);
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

  VariableTable& variables_;
  ErrorSink& errors_;
  // Before the first Start: a token of type None that is none of the tokens.
  Token start_;
  TokenSource* source_ = nullptr;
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
  [[gnu::always_inline]] void NextAfterDelimiter() {
    ++current_;
    if (current_->Type == TokenType::Variable) {
      variableIndex_ = tokens_.variables_.FindOrAdd(current_->View(), current_->NameKey);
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
