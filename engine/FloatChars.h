#pragma once
// The conversions between doubles and decimal text that the number formatting and reading need:
// std::to_chars and std::from_chars for double where the standard library has them, and the C
// library's correctly rounded printf and strtod where it does not (the C++ library of
// emscripten 3.1 lacks both). The choice is made at compile time.

#include <cstddef>

namespace numbrel::detail {

/// Writes the finite, positive x in the scientific form "d.ddde+XX", as
/// std::to_chars(first, last, x, std::chars_format::scientific, precision) does: precision
/// digits after the point, correctly rounded, or with precision < 0 the shortest form that
/// reads back as x. Returns the end of what it wrote; [first, last) has room for 32 characters.
char* WriteScientific(char* first, char* last, double x, int precision);

/// Reads [first, last), digits with at most one point and an optional exponent ("e", an
/// optional sign, digits), as the nearest double into value. Returns false when the value lies
/// beyond the double range or is not zero but rounds to zero, the cases std::from_chars
/// reports as result_out_of_range; value is then not to be used.
bool ReadDecimal(const char* first, const char* last, double& value);

/// True when the fallbacks of the C library serve the two conversions.
bool UsesCLibraryConversions();

}  // namespace numbrel::detail
