#pragma once
// The line format that the class registry and the saved layout share: the lines, comments,
// header and "name = value" pairs of the text, and the one escape syntax of its values. What
// sections and objects a file has, and which names and values it allows, are that file's own
// rules (control/registry/Registry.cpp, common/LayoutText.cpp).
//
//   # a comment                 "#" first after blanks; blank lines and comments carry nothing
//   numbrel-KIND 1              the file's header: the first line that is neither
//   name = value                split at the first "=", the blanks around either side removed
//
// A line ends at LF, and a CR just before the LF is dropped; blanks are spaces and tabs. A
// message about a line reads "<where> N: <reason>", N counting lines from 1.
//
// Escapes, the same for every file:
//   \\  \"  \n  \r  \t          backslash, double quote, LF, CR, tab
//   \uXXXX                      one UTF-16 code unit, four hex digits (either case)
//   \xHH                        read only: one byte of the UTF-8 text, two hex digits
// Writers escape backslashes and control characters (DEL too), the double quote inside a quoted
// value and a space at either end of a bare value (which the reader would otherwise take for a
// blank around it). \uXXXX is the form written because it names a character, not a byte of its
// encoding: every text has a written form, a lone surrogate of a UTF-16 text included, and no
// escape can stand for a piece of a character. \xHH is the form the class registry was written
// in before; it is still read, so that those files read as they always did.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace numbrel::lines {

/// Where a value stands: to the end of its line (bare), or between double quotes.
enum class Quoting { Bare, Quoted };

enum class LineKind { Comment, Header, Content };

/// Reads a text of the format line by line, skipping blank lines. The first line that is not a
/// comment must be the header; a text that lacks it is malformed. The first error ends the
/// reading; its message names the line.
class LineReader {
 public:
  /// header: the file's header line; where: the words before a line number in messages.
  LineReader(std::string_view text, std::string_view header, std::string_view where)
      : text_(text), header_(header), where_(where) {}

  /// Moves to the next line that is not blank; false at the end of the text and at a first
  /// line of content that is not the header (Failed() then tells it apart).
  bool Next();
  LineKind Kind() const { return kind_; }
  /// The line without the blanks around it.
  std::string_view Text() const { return line_; }
  /// A comment line as it is kept: from its "#" on, without the blanks and CRs at its end.
  std::string_view Comment() const;
  /// The number of the line read last, from 1; 0 before the first.
  std::uint64_t Number() const { return number_; }
  bool HeaderSeen() const { return headerSeen_; }
  /// Why a text without its header is malformed.
  std::string HeaderMissing() const;

  /// Records reason as the error of the line read last (or of line) and returns false.
  bool Fail(std::string_view reason) { return Fail(number_, reason); }
  bool Fail(std::uint64_t line, std::string_view reason);
  /// Records reason, which concerns the whole text, as the error and returns false.
  bool FailWithoutLine(std::string_view reason);
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  std::string_view text_;
  std::string_view header_;
  std::string_view where_;
  std::size_t pos_ = 0;
  std::string_view line_;
  std::uint64_t number_ = 0;
  LineKind kind_ = LineKind::Content;
  bool headerSeen_ = false;
  std::string error_;
};

struct Pair {
  std::string_view Name;
  std::string_view Value;
};

/// Splits line at its first "=" into a name and a value, each without the blanks around it;
/// false when the line has no "=".
bool SplitPair(std::string_view line, Pair& pair);
/// Appends indent, "name = value" and LF to out; value is written as it is.
void AppendPair(std::string& out, std::string_view indent, std::string_view name, std::string_view value);

/// Decodes the escapes of a value into bytes: plain bytes and \xHH stand as they are, every
/// other escape becomes the UTF-8 of its character; a \u escape of a surrogate must be a high
/// one followed at once by the escape of a low one, since bytes cannot hold half a pair.
/// False for a malformed escape and, when quoted, for a double quote that is not escaped.
bool UnescapeBytes(std::string_view text, Quoting quoting, std::string& out);
/// Decodes the escapes of a value into UTF-16: the bytes (plain and \xHH) must be UTF-8, and a
/// \u escape is its code unit, a lone surrogate included. False as UnescapeBytes, and for bytes
/// that are not UTF-8.
bool UnescapeText(std::string_view text, Quoting quoting, std::u16string& out);

/// The written form of bytes: bytes from 0x80 on stand as they are, valid UTF-8 or not.
std::string EscapeBytes(std::string_view bytes, Quoting quoting);
/// The written form of a UTF-16 text, in UTF-8: as EscapeBytes, and \uXXXX for a lone
/// surrogate.
std::string EscapeText(std::u16string_view text, Quoting quoting);

}  // namespace numbrel::lines
