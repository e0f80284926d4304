#pragma once
// Conversions between Numbers (doubles) and their texts, and the integer and rounding helpers
// that the operators and functions share. None of them depends on the locale.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace numbrel {

/// How a conversion ended. Overflow: the value lies beyond the range of its target type.
/// Failure: the input has not the required form.
enum class ConversionStatus : std::uint8_t { Ok, Overflow, Failure };

template <typename T>
struct Converted {
  T Value{};
  ConversionStatus Status = ConversionStatus::Ok;
  [[nodiscard]] bool Ok() const { return Status == ConversionStatus::Ok; }
};

/// 10^0 to 10^15, each an exact double.
inline constexpr std::array<double, 16> ExactPowersOfTen = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/// Returns the value of a plain decimal literal of at most 15 digits, given its digits read as
/// one integer (mantissa) and how many of them follow the point. Both operands of the division
/// are exact, so its one rounding gives the correctly rounded value. Every reader of short
/// literals goes through it, so that they agree to the bit.
inline double ShortDecimalValue(std::uint64_t mantissa, std::size_t fractionDigits) {
  return static_cast<double>(mantissa) / ExactPowersOfTen[fractionDigits];
}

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

/// Returns x rounded to 15 significant digits exactly as its text would read back: the value of
/// TextToNumber(NumberToSignedText(x)). Overflow when that text lies beyond the double range
/// (the value is then the infinity of its sign); Failure for infinities and not-a-number.
Converted<double> RoundToTextDigits(double x);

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

/// Returns the nearest 32-bit integer, ties to even; Overflow outside the 32-bit range and for
/// not-a-number.
Converted<std::int32_t> ToInt32(double x);

/// Returns x rounded to places decimal places (0 to 23): the nearest integer to x * 10^places,
/// ties to even, divided by 10^places. When x * 10^places is not finite, x comes back unchanged.
/// Never fails.
double RoundDecimal(double x, int places);

/// Returns true when rounding to approximateBit decimal places is switched on (0 to 22).
constexpr bool IsRoundingOn(std::int32_t approximateBit) {
  return approximateBit >= 0 && approximateBit <= 22;
}

}  // namespace numbrel
