/*
 * Lowercases, compares and trims text through templates written once for bytes and UTF-16 units.
 * The public overloads fix the unit type and, for trimming, say which units are blank.
 */
#include "common/AsciiText.h"

#include <algorithm>
#include <cstddef>

namespace numbrel {
namespace {

template <typename Char>
std::basic_string<Char> LowerCaseCopy(std::basic_string_view<Char> text) {
  std::basic_string<Char> lower(text);
  for (Char& c : lower) c = FoldCase(c);
  return lower;
}

template <typename Char>
bool EqualsFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  // Given both ends, equal also compares lengths, so "ab" and "abc" differ and nothing is read
  // past b.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](Char x, Char y) { return FoldCase(x) == FoldCase(y); });
}

// Returns text without its leading and trailing units for which isBlank holds.
template <typename Char, typename Predicate>
std::basic_string_view<Char> TrimIf(std::basic_string_view<Char> text, Predicate isBlank) {
  std::size_t first = 0;
  // One past the last unit kept: "  a " ends with first 2 and last 3. In an all-blank text first
  // reaches the end and the result is empty.
  std::size_t last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

std::string LowerCaseAscii(std::string_view text) { return LowerCaseCopy(text); }

std::u16string LowerCaseAscii(std::u16string_view text) { return LowerCaseCopy(text); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return EqualsFolded(a, b); }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) { return EqualsFolded(a, b); }

// The view returned points into the caller's text and must not outlive it.
std::u16string_view TrimSpaces(std::u16string_view text) {
  return TrimIf(text, [](char16_t c) { return c == u' '; });
}

std::string_view TrimSpaces(std::string_view text) {
  return TrimIf(text, [](char c) { return c == ' '; });
}

std::string_view TrimBlanks(std::string_view text) {
  return TrimIf(text, [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace numbrel
