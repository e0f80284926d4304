#pragma once
// Reading Numbers from their texts, independent of the locale.

// The reference evaluation of the tests reads the language with tables of its own; it must not
// reach this header, even through another.
#ifdef NUMBREL_READS_ITS_OWN_LANGUAGE
#error "the reference evaluation includes the engine's reading of the language"
#endif

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Converted.h"
#include "engine/Rounding.h"

namespace numbrel {

/// What a scan of a run of digits with at most one "." found.
struct DecimalRun {
  std::size_t Length = 0;          ///< code units read: the digits and the point
  std::size_t Digits = 0;
  std::size_t FractionDigits = 0;  ///< digits after the point
  std::uint64_t Mantissa = 0;      ///< the digits as one integer, exact up to 19 digits
};

/// The most digits whose literal ShortDecimalValue reads: every such mantissa and every power
/// of ten divided by is an exact double.
inline constexpr std::size_t MaxShortDigits = 15;

namespace detail {
// The scan of ScanDecimalRun, which stops at last or, with EndsInNul, at the first character
// that is no digit and no "." (so at a NUL). Inlined wherever it is used: the front end reads
// every literal with it.
template <bool EndsInNul>
[[gnu::always_inline]] inline DecimalRun ScanDecimal(const char16_t* first, const char16_t* last) {
  const auto digitOf = [](char16_t c) { return static_cast<unsigned>(c) - u'0'; };  // >= 10: none
  const auto more = [last](const char16_t* at) { return EndsInNul || at != last; };
  const char16_t* p = first;
  std::uint64_t mantissa = 0;
  unsigned digit = 0;
  for (; more(p) && (digit = digitOf(*p)) < 10; ++p) mantissa = mantissa * 10 + digit;
  const auto whole = static_cast<std::size_t>(p - first);
  std::size_t fraction = 0;
  if (more(p) && *p == u'.') {
    const char16_t* const point = ++p;
    for (; more(p) && (digit = digitOf(*p)) < 10; ++p) mantissa = mantissa * 10 + digit;
    fraction = static_cast<std::size_t>(p - point);
  }
  return {static_cast<std::size_t>(p - first), whole + fraction, fraction, mantissa};
}
}  // namespace detail

/// Reads digits and at most one "." from first on; stops before any other character and
/// before a second ".". The one scanner of plain decimals: the literal conversion, the
/// tokenizer and the fast front end all read with it, so that they agree to the bit.
[[gnu::always_inline]] inline DecimalRun ScanDecimalRun(const char16_t* first, const char16_t* last) {
  return detail::ScanDecimal<false>(first, last);
}

/// The same for a text that ends in a NUL, as a std::u16string does: it stops there at the
/// latest.
[[gnu::always_inline]] inline DecimalRun ScanDecimalRunToNul(const char16_t* first) {
  return detail::ScanDecimal<true>(first, nullptr);
}

/// What a scan of an exponent found: an optional sign, then digits.
struct ExponentRun {
  std::size_t Length = 0;  ///< code units read: the sign and the digits
  std::size_t Digits = 0;
  bool Negative = false;
  long long Value = 0;  ///< the digits' value, exact up to 17 digits; it stops growing beyond
};

/// Reads an exponent from first on: an optional "+" or "-", then digits; stops before any other
/// character. The one scanner of exponents: the scientific-notation step, the fast front end
/// and the number reader all read with it. A "." right after it makes the exponent malformed
/// for every one of them.
inline ExponentRun ScanExponent(const char16_t* first, const char16_t* last) {
  ExponentRun run;
  const char16_t* p = first;
  if (p != last && (*p == u'+' || *p == u'-')) {
    run.Negative = *p == u'-';
    ++p;
  }
  const char16_t* const digits = p;
  for (; p != last && *p >= u'0' && *p <= u'9'; ++p) {
    if (run.Value < 100'000'000'000'000'000LL) run.Value = run.Value * 10 + (*p - u'0');
  }
  run.Digits = static_cast<std::size_t>(p - digits);
  run.Length = static_cast<std::size_t>(p - first);
  return run;
}

/// Returns true when run is a literal of 1 to MaxShortDigits digits.
constexpr bool IsShortDecimal(const DecimalRun& run) { return run.Digits != 0 && run.Digits <= MaxShortDigits; }

/// Returns the value of a short run (IsShortDecimal). Both operands of the division are exact,
/// so its one rounding gives the correctly rounded value.
inline double ShortDecimalValue(const DecimalRun& run) {
  // A mantissa of at most 15 digits converts as a signed integer, which takes one instruction.
  return static_cast<double>(static_cast<std::int64_t>(run.Mantissa)) / PowersOfTen[run.FractionDigits];
}

/// Reads text when it is a short plain decimal (digits with at most one "." and 1 to
/// MaxShortDigits digits, the form of nearly every literal) into value; returns false, leaving
/// value alone, for any other text.
inline bool TryReadShortDecimal(std::u16string_view text, double& value) {
  if (text.size() > MaxShortDigits + 1) return false;
  const DecimalRun run = ScanDecimalRun(text.data(), text.data() + text.size());
  if (run.Length != text.size() || !IsShortDecimal(run)) return false;
  value = ShortDecimalValue(run);
  return true;
}

/// Reads a number text: optional spaces, an optional sign, digits with at most one ".", at
/// least one digit, an optional exponent ("E" or "e", optional sign, digits), optional spaces.
/// Returns the nearest double; Overflow beyond the double range (the value is then the infinity
/// of its sign), Failure for any other text.
Converted<double> TextToNumber(std::u16string_view text);

/// Returns true when TextToNumber accepts the form of text (whatever its magnitude).
bool IsNumericText(std::u16string_view text);

/// Returns the value of the longest prefix of text (after leading spaces) that has the number
/// form, 0 when there is none. A prefix beyond the double range gives the infinity of its sign.
/// Never fails.
double LeadingNumber(std::u16string_view text);

}  // namespace numbrel
