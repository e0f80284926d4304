#include "engine/reference/StepwiseLexical.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "common/AsciiText.h"
#include "engine/FloatChars.h"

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

// For a number text without sign, the place of its first digit other than 0: 1 for the units,
// 2 for the tens, 0 for the tenths, -1 for the hundredths, ..., with the exponent added. A
// text of zeros only has a very negative place.
long long DecimalExponent(std::string_view number) {
  const std::size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = number.substr(e + 1);
    const bool negative = digits[0] == '-';
    if (digits[0] == '+' || negative) digits.remove_prefix(1);
    for (const char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1000000LL);
    if (negative) exponent = -exponent;
  }
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return -1000000;
  const long long place = first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point - 1);
  return place + exponent;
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
  // The form is ASCII only; the decimal reader takes no sign.
  std::string ascii;
  for (const char16_t c : TrimSpaces(text)) ascii += static_cast<char>(c);
  const bool negative = ascii[0] == '-';
  if (ascii[0] == '+' || negative) ascii.erase(0, 1);
  double value = 0;
  if (!detail::ReadDecimal(ascii.data(), ascii.data() + ascii.size(), value)) {
    // Beyond the range when the first digit that is not 0 stands before the point, once the
    // exponent has moved it; otherwise too small, and 0.
    value = DecimalExponent(ascii) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return {negative ? -value : value, std::isinf(value) ? ConversionStatus::Overflow : ConversionStatus::Ok};
}

}  // namespace numbrel::reference
