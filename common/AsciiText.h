#pragma once
// Space trimming and ASCII case folding, for the engine's texts (UTF-16) and for the byte texts
// of files and options.

#include <string>
#include <string_view>

namespace numbrel {

/// Returns c with A to Z mapped onto a to z; every other unit comes back unchanged.
template <typename Char>
constexpr Char FoldCase(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

/// Returns a copy of text with A to Z mapped onto a to z, the key under which a name is found
/// whatever its letter case.
std::string LowerCaseAscii(std::string_view text);
std::u16string LowerCaseAscii(std::u16string_view text);

/// Returns whether a and b are equal once A to Z are mapped onto a to z.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

/// Returns text without its leading and trailing spaces (U+0020 only: a tab or another blank
/// stays, as it does in an expression).
std::u16string_view TrimSpaces(std::u16string_view text);
std::string_view TrimSpaces(std::string_view text);

/// Returns text without its leading and trailing spaces and tabs, the blanks of a line of a
/// settings or layout file.
std::string_view TrimBlanks(std::string_view text);

}  // namespace numbrel
