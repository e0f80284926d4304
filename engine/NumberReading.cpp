#include "engine/NumberReading.h"

#include <cstdint>
#include <limits>
#include <string>

#include "common/AsciiText.h"
#include "engine/FloatChars.h"

namespace numbrel {
namespace {

constexpr bool IsSpace(char16_t c) { return c == u' '; }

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
  const char16_t* const first = text.data();
  const char16_t* const last = first + text.size();
  const char16_t* p = first;
  if (p != last && (*p == u'+' || *p == u'-')) {
    form.Negative = *p == u'-';
    ++p;
  }
  const DecimalRun run = ScanDecimalRun(p, last);
  if (run.Digits == 0) return form;
  // The place of the first digit other than 0 decides the range.
  const std::u16string_view mantissa(p, run.Length);
  const std::size_t nonZero = mantissa.find_first_of(u"123456789");
  const std::size_t integerDigits = run.Digits - run.FractionDigits;
  form.AllZero = nonZero == std::u16string_view::npos;
  if (!form.AllZero) {
    const std::size_t leadingZeros = nonZero <= integerDigits ? nonZero : nonZero - 1;  // the point aside
    form.DecimalPosition = static_cast<long long>(integerDigits) - static_cast<long long>(leadingZeros) - 1;
  }
  p += run.Length;
  form.Length = static_cast<std::size_t>(p - first);
  if (p != last && (*p == u'e' || *p == u'E')) {
    const ExponentRun exponent = ScanExponent(p + 1, last);
    if (exponent.Digits != 0) {
      form.Length += 1 + exponent.Length;
      form.DecimalPosition += exponent.Negative ? -exponent.Value : exponent.Value;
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
