/*
 * Both conversions share one half-even helper built on floor, so 2.5 gives 2 and 3.5 gives 4 in
 * either.
 */
#include "engine/Rounding.h"

#include <cmath>

namespace numbrel {
namespace {

// The nearest integer to y, ties to even, independent of the rounding mode.
double RoundHalfEven(double y) {
  const double lower = std::floor(y);
  const double fraction = y - lower;
  if (fraction > 0.5) return lower + 1;
  if (fraction < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

}  // namespace

Converted<std::int32_t> ToInt32(double x) {
  if (std::isnan(x)) return {0, ConversionStatus::Overflow};
  const double rounded = RoundHalfEven(x);
  // The range is tested after rounding: 2147483647.4 still converts, while 2147483647.5 ties to
  // the even 2147483648 and overflows.
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return {0, ConversionStatus::Overflow};
  return {static_cast<std::int32_t>(rounded), ConversionStatus::Ok};
}

double RoundDecimal(double x, int places) {
  const double scale = PowersOfTen[static_cast<std::size_t>(places)];
  const double scaled = x * scale;
  // A huge x can overflow when scaled; infinity and not-a-number also leave here.
  if (!std::isfinite(scaled)) return x;
  return RoundHalfEven(scaled) / scale;
}

}  // namespace numbrel
