#pragma once
// Small text helpers of the command-line tool: the conversion of engine texts to what a terminal
// shows, and the UTF-8 conversions of the tool's input and output.

#include <cstddef>
#include <string>
#include <string_view>

namespace numbrel::cli {

/// Returns text as UTF-8 with every CR LF pair turned into one LF, the way a terminal shows a
/// line break. A lone surrogate becomes U+FFFD.
std::string ToDisplayText(std::u16string_view text);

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

/// Returns true when text is a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view text);

}  // namespace numbrel::cli
