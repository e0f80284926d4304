#include "engine/FloatChars.h"

#include <version>

#if defined(__cpp_lib_to_chars)
#include <charconv>
#include <system_error>
#else
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#endif

namespace numbrel::detail {

#if defined(__cpp_lib_to_chars)

char* WriteScientific(char* first, char* last, double x, int precision) {
  if (precision < 0) return std::to_chars(first, last, x, std::chars_format::scientific).ptr;
  return std::to_chars(first, last, x, std::chars_format::scientific, precision).ptr;
}

bool ReadDecimal(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value).ec != std::errc::result_out_of_range;
}

bool UsesCLibraryConversions() { return false; }

#else

// The C library of these platforms (musl in emscripten) converts exactly in the "C" locale,
// the only one there, so its "." is the decimal point whatever the user's language.

namespace {

char* Print(char* first, char* last, double x, int precision) {
  const int written = std::snprintf(first, static_cast<std::size_t>(last - first), "%.*e", precision, x);
  return first + written;
}

}  // namespace

char* WriteScientific(char* first, char* last, double x, int precision) {
  if (precision >= 0) return Print(first, last, x, precision);
  // The shortest form: the fewest digits that read back as x (17 always do).
  for (int digits = 0; digits < 16; ++digits) {
    char* const end = Print(first, last, x, digits);
    if (std::strtod(first, nullptr) == x) return end;
  }
  return Print(first, last, x, 16);
}

bool ReadDecimal(const char* first, const char* last, double& value) {
  const auto length = static_cast<std::size_t>(last - first);
  char small[128];
  std::string large;
  char* text = small;
  if (length >= sizeof small) {
    large.assign(first, length);
    text = large.data();
  } else {
    std::memcpy(small, first, length);
    small[length] = '\0';
  }
  value = std::strtod(text, nullptr);
  if (std::isinf(value)) return false;
  if (value != 0) return true;
  // Zero is out of range unless every digit of the mantissa is a zero.
  for (const char* c = first; c != last && *c != 'e' && *c != 'E'; ++c) {
    if (*c >= '1' && *c <= '9') return false;
  }
  return true;
}

bool UsesCLibraryConversions() { return true; }

#endif

}  // namespace numbrel::detail
