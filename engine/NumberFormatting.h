#pragma once
// The text forms of Numbers: the result text, the signed text of listings and argument lists,
// and the value a 15-digit text reads back as.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/Converted.h"
#include "engine/Rounding.h"

namespace numbrel {

/// Returns the result text of x: at most 15 significant digits (the 17-digit correctly rounded
/// form rounded half away from zero), plain or exponent form, "-" for negative values. 0 of
/// either sign gives "0". Infinities and not-a-number give "Inf", "-Inf" and "NaN".
std::u16string NumberToText(double x);

/// Returns the signed text of x: as NumberToText, but a value that is not negative gets one
/// leading space and a plain form below 1 in magnitude has no "0" before the point (" .5").
std::u16string NumberToSignedText(double x);

/// Appends NumberToSignedText(x) to out.
void AppendSignedText(std::u16string& out, double x);
/// Appends NumberToText(x) to out.
void AppendText(std::u16string& out, double x);
/// Replaces out by NumberToText(x), its room kept.
void AssignText(std::u16string& out, double x);

namespace detail {
/// The two digits of each number below 100.
inline constexpr std::array<char16_t, 200> DigitPairs = [] {
  std::array<char16_t, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char16_t>(u'0' + i / 10);
    pairs[2 * i + 1] = static_cast<char16_t>(u'0' + i % 10);
  }
  return pairs;
}();

/// Replaces out by the length units from first (a short text), written where out has them when
/// it is as long already, a unit at a time, which takes no call.
inline void AssignUnits(std::u16string& out, const char16_t* first, std::size_t length) {
  if (out.size() >= length) {
    out.resize(length);
    char16_t* const to = out.data();
    for (std::size_t i = 0; i < length; ++i) to[i] = first[i];
  } else {
    out.clear();
    out.append(first, length);
  }
}

/// Writes the digits of n, two at a time, so that they end at end, with a "-" before them when
/// negative, and returns where they begin.
inline char16_t* WriteWholeBefore(char16_t* end, std::uint64_t n, bool negative) {
  char16_t* p = end;
  for (; n >= 100; n /= 100) {
    p -= 2;
    std::memcpy(p, &DigitPairs[2 * static_cast<std::size_t>(n % 100)], 2 * sizeof(char16_t));
  }
  if (n >= 10) {
    p -= 2;
    std::memcpy(p, &DigitPairs[2 * static_cast<std::size_t>(n)], 2 * sizeof(char16_t));
  } else {
    *--p = static_cast<char16_t>(u'0' + n);
  }
  if (negative) *--p = u'-';
  return p;
}
}  // namespace detail

/// When x is an integer other than 0 of at most 15 digits, the most frequent result, replaces
/// out by NumberToText(x) at once and returns true; otherwise returns false. Below 10^15 the
/// truncated magnitude and its double are exact, whatever the rounding mode: they are equal
/// exactly when the magnitude is an integer.
inline bool AssignWholeText(std::u16string& out, double x) {
  const double magnitude = std::fabs(x);
  if (!(magnitude < 1e15)) return false;
  const auto whole = static_cast<std::int64_t>(magnitude);
  if (whole == 0 || static_cast<double>(whole) != magnitude) return false;
  char16_t text[16];
  char16_t* const end = text + 16;
  const char16_t* const first = detail::WriteWholeBefore(end, static_cast<std::uint64_t>(whole), x < 0);
  detail::AssignUnits(out, first, static_cast<std::size_t>(end - first));
  return true;
}

namespace detail {
/// Returns floor(b * log10 2), the decimal exponent of 2^b, for b from -1074 to 1023.
int FloorLog10OfPowerOfTwo(int b);
/// Writes the eight decimal digits of n < 10^8 at out (eight code units).
void WriteEightDigits(char16_t* out, std::uint32_t n);
/// The exact decomposition of a positive magnitude from about 1.1e-13 to 1.7e35 into its 15
/// digits (10^14 <= digits < 10^15) and decimal exponent, with the native 128-bit arithmetic of
/// this build or with the portable one; false outside that range.
bool ExactFifteenDigits(double magnitude, bool portableArithmetic, std::uint64_t& digits, int& exponent);

// The decimals of a short decimal: nearly every number of a sheet has no more.
inline constexpr int ShortDecimalPlaces = 6;
inline constexpr double ShortDecimalScale = 1e6;
static_assert(ShortDecimalScale == PowersOfTen[ShortDecimalPlaces]);

/// A magnitude that is the double nearest to Units / 10^Places, a decimal of at most 15
/// significant digits and ShortDecimalPlaces decimals. Its 15-digit form is that decimal: the
/// magnitude lies within 0.11 units of the decimal's 15th digit (half a unit of the double's
/// last bit), its 17-digit form within 0.005 units more, so the rounding to 15 digits finds
/// the decimal again.
struct ShortDecimal {
  std::uint64_t Units = 0;
  int Places = 0;
};

// Finds the short decimal that magnitude (not negative) is, if it is one: 0 is the integer 0,
// and no NaN or infinity is one.
// The integer conversions truncate in one instruction, where floor and nearbyint are calls.
[[gnu::always_inline]] inline bool TryShortDecimal(double magnitude, ShortDecimal& d) {
  if (!(magnitude < 1e15)) return false;
  if (const auto whole = static_cast<std::int64_t>(magnitude); static_cast<double>(whole) == magnitude) {
    d = {static_cast<std::uint64_t>(whole), 0};
    return true;
  }
  // Below 10^9 the units of the sixth decimal stay below 10^15. The candidate is the integer
  // next to the scaled magnitude when it lies within half a unit of one; the test below
  // refuses any other.
  if (!(magnitude < 1e9)) return false;
  const auto units = static_cast<std::int64_t>(magnitude * ShortDecimalScale + 0.5);
  if (static_cast<double>(units) / ShortDecimalScale != magnitude) return false;
  d = {static_cast<std::uint64_t>(units), ShortDecimalPlaces};
  return true;
}

/// RoundToTextDigits of a number that is no short decimal.
Converted<double> RoundOtherToTextDigits(double x);
}  // namespace detail

/// Returns x rounded to 15 significant digits exactly as its text would read back: the value of
/// TextToNumber(NumberToSignedText(x)). Overflow when that text lies beyond the double range
/// (the value is then the infinity of its sign); Failure for infinities and not-a-number.
inline Converted<double> RoundToTextDigits(double x) {
  // A short decimal (an integer below 10^15 among them) is the double its text reads back as.
  if (detail::ShortDecimal shortDecimal; detail::TryShortDecimal(std::fabs(x), shortDecimal)) {
    return {x, ConversionStatus::Ok};
  }
  return detail::RoundOtherToTextDigits(x);
}

}  // namespace numbrel
