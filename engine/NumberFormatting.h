#pragma once
// The text forms of Numbers: the result text, the signed text of listings and argument lists,
// and the value a 15-digit text reads back as.

#include <cstdint>
#include <string>

#include "engine/Converted.h"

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

/// Returns x rounded to 15 significant digits exactly as its text would read back: the value of
/// TextToNumber(NumberToSignedText(x)). Overflow when that text lies beyond the double range
/// (the value is then the infinity of its sign); Failure for infinities and not-a-number.
Converted<double> RoundToTextDigits(double x);

namespace detail {
/// Returns floor(b * log10 2), the decimal exponent of 2^b, for b from -1074 to 1023.
int FloorLog10OfPowerOfTwo(int b);
/// Writes the eight decimal digits of n < 10^8 at out (eight code units).
void WriteEightDigits(char16_t* out, std::uint32_t n);
/// The exact decomposition of a positive magnitude from about 1.1e-13 to 1.7e35 into its 15
/// digits (10^14 <= digits < 10^15) and decimal exponent, with the native 128-bit arithmetic of
/// this build or with the portable one; false outside that range.
bool ExactFifteenDigits(double magnitude, bool portableArithmetic, std::uint64_t& digits, int& exponent);
}  // namespace detail

}  // namespace numbrel
