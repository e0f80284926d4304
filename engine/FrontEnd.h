#pragma once
// The one fast front end: a plain expression line read in one pass, into the tokens that the
// rewriting and the tokenizer would give.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Tokenizer.h"

namespace numbrel {

/// The longest line that is cut into tokens whole. The tokens take several times the room of
/// the text; a longer line is cut a window at a time as the evaluator reads, in room that
/// does not grow with the line.
inline constexpr std::size_t MaxCutLength = 4096;

/// Why the fast front end leaves a line to the step-by-step rewriting; None when it takes it.
/// Every other reason is one that the rewriting judges, most often with an error.
enum class PlainDecline : std::uint8_t {
  None,
  Character,         ///< a character outside the plain ones: TAB, CR, LF, a symbol, beyond ASCII
  JuxtaposedGroups,  ///< ")" and "(" with nothing but spaces between
  GluedToGroup,      ///< a number, or a name that is no function, right before "(" or after ")"
  NumberForm,        ///< a number of points only, or with a second point
  Literal,           ///< a scientific literal that is not digits [. digits] "e" [sign] digits
  NoDelimiterAfter,  ///< a word followed by another word or a character other than a delimiter
  ReservedName,      ///< "inf" or "eps"
  ConstantAssigned,  ///< "=" right after a constant
  WordOperator,      ///< a word operator, which the rewriting replaces
  NameForm,          ///< a name of digits and "_" only
  Unbalanced,        ///< "(" and ")" do not pair up
  Empty,             ///< nothing but spaces
};

/// Reads a line up to its comment (the first "'") when that part, its head, is plain: ASCII
/// letters, digits, ".", spaces and the one-character delimiters only, no word operator, no
/// name glued to a parenthesis unless it is a function name, and scientific literals only of
/// the form digits [. digits] "e" [sign] digits standing alone; the rewriting raises no error
/// on such a head, and normalization changes none of its characters. Its tokens are then
/// exactly those that the tokenizer reads from the rewritten head, short literals already read
/// and the group "(10^" exponent ")" of a scientific literal already computed.
class PlainLineReader final : public TokenSource {
 public:
  /// The classes of the characters a plain head is made of (Lexical.h).
  static constexpr std::uint8_t PlainClasses =
      lexclass::Space | lexclass::Delimiter | lexclass::NameStart | lexclass::NumberStart;

  PlainLineReader();
  ~PlainLineReader();
  PlainLineReader(const PlainLineReader&) = delete;
  PlainLineReader& operator=(const PlainLineReader&) = delete;

  /// Reads line through once, up to its comment. Returns None when the reader takes it: the
  /// tokens of its head are then handed out by NextTokens, from its start; a line of up to
  /// MaxCutLength characters is cut whole, a longer one a window at a time, from a copy of its
  /// own. Raises no error.
  PlainDecline Start(const std::u16string& line) {
    // A line that begins with a character no plain head begins with, as comment lines and
    // full-width lines do, is told at once (line[0] is the NUL of an empty line).
    if (const char16_t first = line[0]; (lexclass::Of(first) & PlainClasses) == 0) {
      return first == CommentMark || line.empty() ? PlainDecline::Empty : PlainDecline::Character;
    }
    return Read(line);
  }
  /// The length of the head of the line taken last: where its comment begins, or its length.
  std::size_t HeadLength() const { return head_; }

  /// A line cut whole is one run.
  const Token* NextTokens() override { return whole_ != nullptr ? whole_ : NextWindow(); }

 private:
  PlainDecline Read(const std::u16string& line);
  const Token* NextWindow();

  struct Windows;
  TokenRun run_;
  std::u16string names_;  // the lower-case names of a line cut whole
  const Token* whole_ = nullptr;
  std::size_t head_ = 0;
  std::unique_ptr<Windows> windows_;
};

}  // namespace numbrel
