#include "engine/reference/StepwiseLexical.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "common/AsciiText.h"

namespace numbrel::reference {
namespace {

// The delimiters of OperatorList, entry by entry.
constexpr std::array<Delimiter, 21> OperatorListDelimiters = {
    Delimiter::Assign, Delimiter::Comma,        Delimiter::Plus,      Delimiter::Minus,    Delimiter::Times,
    Delimiter::Divide, Delimiter::IntDivide,    Delimiter::Modulo,    Delimiter::Power,    Delimiter::Equal,
    Delimiter::Greater, Delimiter::Less,        Delimiter::GreaterEqual, Delimiter::LessEqual, Delimiter::NotEqual,
    Delimiter::Open,   Delimiter::Close,        Delimiter::And,       Delimiter::Or,       Delimiter::Xor,
    Delimiter::Eqv};

std::size_t CountOf(std::u16string_view s, char16_t c) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), c));
}

// The 0-based entry of list that is "{" + key + "}", or npos.
std::size_t EntryOf(std::u16string_view key, std::u16string_view list) {
  const std::size_t at = list.find(Braced(key));
  return at == std::u16string_view::npos ? at : CountOf(list.substr(0, at), u'{');
}

// Digits with at most one "." and at least one digit.
bool IsMantissa(std::u16string_view m) {
  return CountOf(m, u'.') <= 1 && std::any_of(m.begin(), m.end(), IsDigitCharacter) &&
         std::all_of(m.begin(), m.end(), [](char16_t c) { return c == u'.' || IsDigitCharacter(c); });
}

}  // namespace

bool TextContains(std::u16string_view part, std::u16string_view text) {
  return text.find(part) != std::u16string_view::npos;
}

std::u16string Braced(std::u16string_view key) { return u"{" + std::u16string(key) + u"}"; }

bool IsFunctionName(std::u16string_view name) {
  return TextContains(Braced(name), std::u16string(FunctionNameList) + std::u16string(FunctionAliasList));
}

bool IsNameStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }

bool IsNumberStart(char16_t c) { return IsDigitCharacter(c) || c == u'.'; }

bool IsDigitCharacter(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsTokenEnd(char16_t c) {
  if (c == u'\t' || c == 0 || c == u'\n' || c == u'\r') return true;
  return c != u'{' && c != u'}' && IsDelimiterText(std::u16string_view(&c, 1));
}

bool IsDelimiterText(std::u16string_view token) { return TextContains(Braced(token), OperatorList); }

bool IsNumericText(std::u16string_view text) {
  const std::u16string t(TrimSpaces(text));
  std::u16string_view rest = t;
  if (!rest.empty() && (rest[0] == u'+' || rest[0] == u'-')) rest.remove_prefix(1);
  const std::size_t e = rest.find_first_of(u"eE");
  if (!IsMantissa(rest.substr(0, e))) return false;
  if (e == std::u16string_view::npos) return true;
  std::u16string_view exponent = rest.substr(e + 1);
  if (!exponent.empty() && (exponent[0] == u'+' || exponent[0] == u'-')) exponent.remove_prefix(1);
  return !exponent.empty() && std::all_of(exponent.begin(), exponent.end(), IsDigitCharacter);
}

Delimiter DelimiterOf(std::u16string_view token) {
  if (token.find_first_of(u"{}") != std::u16string_view::npos) return Delimiter::None;
  const std::size_t entry = EntryOf(token, OperatorList);
  return entry < OperatorListDelimiters.size() ? OperatorListDelimiters[entry] : Delimiter::None;
}

FunctionId FunctionOf(std::u16string_view name) {
  const std::size_t entry = EntryOf(name, FunctionNameList);
  return entry == std::u16string_view::npos ? FunctionId::Alias : static_cast<FunctionId>(entry);
}

Converted<double> ReadNumber(std::u16string_view text) {
  if (!IsNumericText(text)) return {0, ConversionStatus::Failure};
  // The form is ASCII only.
  std::string ascii;
  for (const char16_t c : TrimSpaces(text)) ascii += static_cast<char>(c);
  const double value = std::strtod(ascii.c_str(), nullptr);
  return {value, std::isinf(value) ? ConversionStatus::Overflow : ConversionStatus::Ok};
}

}  // namespace numbrel::reference
