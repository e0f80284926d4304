#pragma once
// Reading Numbers from their texts, independent of the locale.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Converted.h"
#include "engine/Rounding.h"

namespace numbrel {

/// Returns the value of a plain decimal literal of at most 15 digits, given its digits read as
/// one integer (mantissa) and how many of them follow the point. Both operands of the division
/// are exact, so its one rounding gives the correctly rounded value. Every reader of short
/// literals goes through it, so that they agree to the bit.
inline double ShortDecimalValue(std::uint64_t mantissa, std::size_t fractionDigits) {
  return static_cast<double>(mantissa) / PowersOfTen[fractionDigits];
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
