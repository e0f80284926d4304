#pragma once
// The one fast front end: a plain expression line read in one pass, as the rewriting and the
// tokenizer would read it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Tokenizer.h"

namespace numbrel {

/// The longest line that is cut into tokens whole. The tokens take several times the room of
/// the text; a longer line is rewritten into its canonical text, which the tokenizer cuts a
/// window at a time, in room that does not grow with the line.
inline constexpr std::size_t MaxCutLength = 4096;

/// Cuts text (a line before its comment, normalized) into exactly the tokens that the
/// tokenizer would read from its rewritten text, the last of type None, when the rewriting
/// would raise no error on it and the line is plain: ASCII letters, digits, ".", spaces and the
/// one-character delimiters only, no word operator, no name glued to a parenthesis unless it
/// is a function name, and scientific literals only of the form digits [. digits] "e" [sign]
/// digits standing alone. Tokens point into text, into tokens.Names and into constant texts.
/// Returns false, with tokens unspecified, when the line needs the step-by-step rewriting.
/// Raises no error.
bool CutPlainLine(const std::u16string& text, TokenList& tokens);

/// Reads the same lines, of any length, and writes the rewritten text into out instead;
/// returns false, with out unspecified, for every other line.
bool RewritePlainLine(const std::u16string& text, std::u16string& out);

/// Cuts the same lines, of any length, a window at a time as the tokenizer reads them
/// (Tokenizer::StartSource), into the tokens CutPlainLine gives, in room that does not grow
/// with the line.
class PlainLineWindows final : public TokenSource {
 public:
  PlainLineWindows();
  ~PlainLineWindows();
  PlainLineWindows(const PlainLineWindows&) = delete;
  PlainLineWindows& operator=(const PlainLineWindows&) = delete;

  /// Reads line through once: returns true when the fast front end takes it, which is then
  /// cut from its start. The reading lower-cases the names in line where they stand, and the
  /// tokens point into it, so line must stay as it is while they are read.
  bool Start(std::u16string& line);

  std::size_t CutNext(Token* room, std::size_t tokens) override;

 private:
  struct Reading;
  std::unique_ptr<Reading> reading_;
};

}  // namespace numbrel
