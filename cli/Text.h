#pragma once
// Small text helpers of the command-line tool: trimming and the conversion of engine texts to
// what a terminal shows.

#include <string>
#include <string_view>

namespace numbrel::cli {

/// Returns text without its leading and trailing spaces (U+0020 only; tabs stay).
std::u16string_view TrimSpaces(std::u16string_view text);

/// Returns text as UTF-8 with every CR LF pair turned into one LF, the way a terminal shows a
/// line break. A lone surrogate becomes U+FFFD.
std::string ToDisplayText(std::u16string_view text);

/// Appends text to out as UTF-8; a lone surrogate becomes U+FFFD (as ToUtf8 writes it).
void AppendUtf8(std::u16string_view text, std::string& out);

/// Returns the length of the longest prefix of text that is ASCII.
std::size_t LeadingAscii(std::u16string_view text);

/// Writes the bytes of text, when all are ASCII, as UTF-16 units at out, which has room for
/// them; returns false, having written an unspecified part, when a byte is beyond ASCII.
bool WidenAscii(std::string_view bytes, char16_t* out);

/// Returns true when text is a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view text);

}  // namespace numbrel::cli
