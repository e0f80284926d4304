#pragma once
// Rounding to decimal places and to 32-bit integers, as the operators and functions share it.

#include <array>
#include <cstdint>

#include "engine/Converted.h"

namespace numbrel {

/// 10^0 to 10^23 as doubles; those up to 10^22 are exact.
inline constexpr std::array<double, 24> PowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23};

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
