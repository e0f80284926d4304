#pragma once
// The conversions between UTF-8, the form of files, terminals and the byte-text entry points,
// and UTF-16, the form of every engine text. Text beyond ASCII is rare in expressions, so each
// conversion takes ASCII a block at a time.

#include <cstddef>
#include <string>
#include <string_view>

namespace numbrel {

/// Returns the UTF-8 form of text; a lone surrogate becomes U+FFFD. Never fails.
std::string ToUtf8(std::u16string_view text);

/// Stores in out the UTF-8 form of text. Returns false, leaving out unchanged, when text holds a
/// lone surrogate.
bool TryToUtf8(std::u16string_view text, std::string& out);

/// Converts UTF-8 to UTF-16. Returns false, leaving out unspecified, when text is not valid
/// UTF-8 (a stray or missing continuation byte, an overlong form, an encoded surrogate, a code
/// point beyond U+10FFFF).
bool TryFromUtf8(std::string_view text, std::u16string& out);

/// Converts UTF-8 to UTF-16, replacing each byte at which no valid sequence starts by U+FFFD.
std::u16string FromUtf8(std::string_view text);

/// Returns true when text is valid UTF-8 (as TryFromUtf8 judges it).
bool IsValidUtf8(std::string_view text);

/// Returns how many bytes the UTF-8 sequence that lead begins has (1 to 4), or 0 for a byte that
/// begins none: a continuation byte, C0, C1 or F5 to FF.
constexpr int Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

/// Returns the most bytes EncodeUtf8 writes for a text of units UTF-16 units.
constexpr std::size_t MaxUtf8Size(std::size_t units) { return 3 * units; }

/// Writes text as UTF-8 at out, which has room for MaxUtf8Size(text.size()) bytes, and returns
/// the end of what it wrote; a lone surrogate becomes U+FFFD (as ToUtf8 writes it).
char* EncodeUtf8(std::u16string_view text, char* out);

/// Returns how many units of text to encode as its first piece: all of text when it holds at
/// most limit units, otherwise limit, or limit + 1 where a surrogate pair would be split.
std::size_t Utf8PieceSize(std::u16string_view text, std::size_t limit);

/// Returns the length of the longest prefix of text that is ASCII.
std::size_t LeadingAscii(std::u16string_view text);

/// Writes bytes, when all are ASCII other than NUL (the bytes a line of text holds), as UTF-16
/// units at out, which has room for them; returns false, having written an unspecified part,
/// when a byte is NUL or beyond ASCII.
bool WidenAsciiText(std::string_view bytes, char16_t* out);

}  // namespace numbrel
