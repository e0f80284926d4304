#include "engine/NumberReading.h"

#include <cstdint>
#include <limits>
#include <string>

#include "common/AsciiText.h"
#include "engine/FloatChars.h"

namespace numbrel {
namespace {

constexpr bool IsSpace(char16_t c) { return c == u' '; }
constexpr bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

/// The extent of a number form inside a text.
struct NumberForm {
  std::size_t Length = 0;  ///< 0 when the text holds no number form at its start
  bool Negative = false;
  long long DecimalPosition = 0;  ///< exponent of the leading digit, for the range decision
  bool AllZero = true;
};

// Scans the longest number form at the start of text: [sign] digits [. digits] [e [sign] digits].
NumberForm ScanNumberForm(std::u16string_view text) {
  NumberForm form;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    form.Negative = text[i] == u'-';
    ++i;
  }
  std::size_t digits = 0;
  long long integerDigits = 0;
  long long leadingZeros = 0;
  bool seenPoint = false;
  bool seenNonZero = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsAsciiDigit(c)) {
      ++digits;
      if (!seenPoint) ++integerDigits;
      if (c != u'0') {
        seenNonZero = true;
      } else if (!seenNonZero) {
        ++leadingZeros;
      }
    } else if (c == u'.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (digits == 0) return form;
  form.Length = i;
  form.AllZero = !seenNonZero;
  form.DecimalPosition = integerDigits - leadingZeros - 1;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
      negativeExponent = text[j] == u'-';
      ++j;
    }
    const std::size_t exponentStart = j;
    long long exponent = 0;
    while (j < text.size() && IsAsciiDigit(text[j])) {
      if (exponent < 1'000'000'000'000LL) exponent = exponent * 10 + (text[j] - u'0');
      ++j;
    }
    if (j > exponentStart) {
      form.Length = j;
      form.DecimalPosition += negativeExponent ? -exponent : exponent;
    }
  }
  return form;
}

// Converts a scanned number form; the form is known to be well made.
Converted<double> ConvertForm(std::u16string_view text, const NumberForm& form) {
  std::size_t start = 0;
  if (text[0] == u'+' || text[0] == u'-') start = 1;
  const std::size_t length = form.Length - start;
  if (double shortValue = 0; TryReadShortDecimal(text.substr(start, length), shortValue)) {
    return {form.Negative ? -shortValue : shortValue, ConversionStatus::Ok};
  }
  char small[128];
  std::string large;
  char* buffer = small;
  if (length > sizeof small) {
    large.resize(length);
    buffer = large.data();
  }
  for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(text[start + i]);
  double value = 0;
  Converted<double> converted;
  if (!detail::ReadDecimal(buffer, buffer + length, value)) {
    // Either beyond the double range or below the smallest subnormal.
    if (!form.AllZero && form.DecimalPosition > 0) {
      converted.Status = ConversionStatus::Overflow;
      value = std::numeric_limits<double>::infinity();
    } else {
      value = 0;
    }
  }
  converted.Value = form.Negative ? -value : value;
  return converted;
}



// Returns true when text is digits with at most one "." and at least one digit, the form of
// nearly every literal; such a text needs no general scan.
bool IsPlainDecimal(std::u16string_view text) {
  const DecimalRun run = ScanDecimalRun(text.data(), text.data() + text.size());
  return run.Length == text.size() && run.Digits != 0;
}

}  // namespace

Converted<double> TextToNumber(std::u16string_view text) {
  if (double value = 0; TryReadShortDecimal(text, value)) return {value, ConversionStatus::Ok};
  const std::u16string_view body = TrimSpaces(text);
  if (body.empty()) return {0, ConversionStatus::Failure};
  const NumberForm form = ScanNumberForm(body);
  if (form.Length == 0 || form.Length != body.size()) return {0, ConversionStatus::Failure};
  return ConvertForm(body, form);
}

bool IsNumericText(std::u16string_view text) {
  if (IsPlainDecimal(text)) return true;
  const std::u16string_view body = TrimSpaces(text);
  if (body.empty()) return false;
  const NumberForm form = ScanNumberForm(body);
  return form.Length != 0 && form.Length == body.size();
}

double LeadingNumber(std::u16string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsSpace(text[first])) ++first;
  const std::u16string_view body = text.substr(first);
  const NumberForm form = ScanNumberForm(body);
  if (form.Length == 0) return 0;
  const Converted<double> converted = ConvertForm(body, form);
  return converted.Value;
}

}  // namespace numbrel
