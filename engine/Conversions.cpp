#include "engine/Conversions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace numbrel {
namespace {

/// The decimal digits of a finite, non-zero magnitude at 15 significant digits:
/// Digits[0..Count) with no trailing zeros, the value being d1.d2...dk times 10^Exponent.
struct DecimalDigits {
  std::array<char, 17> Digits{};
  int Count = 0;
  int Exponent = 0;
};

int ParseExponent(const char* first, const char* last) {
  int sign = 1;
  if (first != last && (*first == '+' || *first == '-')) {
    sign = *first == '-' ? -1 : 1;
    ++first;
  }
  int value = 0;
  for (; first != last; ++first) value = value * 10 + (*first - '0');
  return sign * value;
}

// Rounds digits[0..15) half away from zero when roundUp is set, carrying into the exponent.
void RoundAtFifteen(DecimalDigits& result, bool roundUp) {
  if (roundUp) {
    int i = 14;
    while (i >= 0 && result.Digits[static_cast<std::size_t>(i)] == '9') {
      result.Digits[static_cast<std::size_t>(i--)] = '0';
    }
    if (i < 0) {
      result.Digits[0] = '1';
      ++result.Exponent;
    } else {
      ++result.Digits[static_cast<std::size_t>(i)];
    }
  }
  int count = 15;
  while (count > 1 && result.Digits[static_cast<std::size_t>(count - 1)] == '0') --count;
  result.Count = count;
}

// Reads the digits and exponent of a scientific form "d.ddde+XX" (or "de+XX"), one digit
// before the point as std::to_chars writes it.
int SplitScientific(const char* buffer, const char* end, DecimalDigits& result) {
  const char* e = static_cast<const char*>(std::memchr(buffer, 'e', static_cast<std::size_t>(end - buffer)));
  result.Digits[0] = buffer[0];
  std::size_t count = 1;
  if (e - buffer > 2) {
    const std::size_t fraction =
        std::min(static_cast<std::size_t>(e - buffer - 2), result.Digits.size() - 1);
    std::memcpy(result.Digits.data() + 1, buffer + 2, fraction);
    count += fraction;
  }
  result.Exponent = ParseExponent(e + 1, end);
  return static_cast<int>(count);
}

// The correctly rounded 17-digit form, rounded half away from zero to 15 digits.
DecimalDigits DecomposeFrom17(double magnitude) {
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                 std::chars_format::scientific, 16).ptr;
  DecimalDigits result;
  SplitScientific(buffer, end, result);
  RoundAtFifteen(result, result.Digits[15] >= '5');
  return result;
}

// Takes the correctly rounded 17-digit form, then rounds it half away from zero to 15 digits.
// The shortest round-trip form, which is much cheaper to produce, lies within about 11 units
// of the 17th digit of that form (for normal numbers), and a 17-digit shortest form is that form itself. So the
// shortest form decides, unless it has 16 digits and its 16th digit lies near the half.
DecimalDigits Decompose(double magnitude) {
  // Subnormal numbers carry fewer bits, so their shortest form may stand further off.
  if (magnitude < std::numeric_limits<double>::min()) return DecomposeFrom17(magnitude);
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                 std::chars_format::scientific).ptr;
  DecimalDigits result;
  result.Digits.fill('0');
  const int count = SplitScientific(buffer, end, result);
  if (count <= 15) {
    RoundAtFifteen(result, false);
    return result;
  }
  const char sixteenth = result.Digits[15];
  if (count == 16 && sixteenth >= '3' && sixteenth <= '6') return DecomposeFrom17(magnitude);
  RoundAtFifteen(result, sixteenth >= '5');
  return result;
}

bool UsesPlainForm(const DecimalDigits& d) {
  if (d.Exponent >= 0) return d.Exponent <= 14;
  return (-d.Exponent - 1) + d.Count <= 15;
}

// The longest text, "-1.23456789012345E-308", fits with room to spare.
constexpr std::size_t MaxNumberText = 32;

// Writes the plain form at out and returns the end of what it wrote.
char16_t* WritePlain(char16_t* out, const DecimalDigits& d, bool leadingZero) {
  if (d.Exponent < 0) {
    if (leadingZero) *out++ = u'0';
    *out++ = u'.';
    for (int i = 0; i < -d.Exponent - 1; ++i) *out++ = u'0';
    for (int i = 0; i < d.Count; ++i) *out++ = static_cast<char16_t>(d.Digits[i]);
    return out;
  }
  const int integerDigits = d.Exponent + 1;
  for (int i = 0; i < integerDigits; ++i) {
    *out++ = i < d.Count ? static_cast<char16_t>(d.Digits[i]) : u'0';
  }
  if (d.Count > integerDigits) {
    *out++ = u'.';
    for (int i = integerDigits; i < d.Count; ++i) *out++ = static_cast<char16_t>(d.Digits[i]);
  }
  return out;
}

char16_t* WriteExponentForm(char16_t* out, const DecimalDigits& d) {
  *out++ = static_cast<char16_t>(d.Digits[0]);
  if (d.Count > 1) {
    *out++ = u'.';
    for (int i = 1; i < d.Count; ++i) *out++ = static_cast<char16_t>(d.Digits[i]);
  }
  *out++ = u'E';
  *out++ = d.Exponent < 0 ? u'-' : u'+';
  const int magnitude = d.Exponent < 0 ? -d.Exponent : d.Exponent;
  if (magnitude >= 100) *out++ = static_cast<char16_t>(u'0' + magnitude / 100);
  *out++ = static_cast<char16_t>(u'0' + magnitude / 10 % 10);
  *out++ = static_cast<char16_t>(u'0' + magnitude % 10);
  return out;
}

// Writes the text of x at out and returns its end: signed adds the space of non-negative
// values and drops the "0" before the point.
char16_t* WriteNumber(char16_t* out, double x, bool signedForm) {
  if (std::isnan(x)) {
    if (signedForm) *out++ = u' ';
    for (const char16_t c : std::u16string_view(u"NaN")) *out++ = c;
    return out;
  }
  if (x < 0) {
    *out++ = u'-';
  } else if (signedForm) {
    *out++ = u' ';
  }
  if (std::isinf(x)) {
    for (const char16_t c : std::u16string_view(u"Inf")) *out++ = c;
    return out;
  }
  if (x == 0) {
    *out++ = u'0';
    return out;
  }
  const DecimalDigits d = Decompose(std::fabs(x));
  return UsesPlainForm(d) ? WritePlain(out, d, !signedForm) : WriteExponentForm(out, d);
}

void AppendNumber(std::u16string& out, double x, bool signedForm) {
  char16_t buffer[MaxNumberText];
  const char16_t* const end = WriteNumber(buffer, x, signedForm);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

constexpr std::array<double, 24> PowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23};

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

// Reads a short plain decimal exactly: with at most 15 digits the mantissa is an exact double,
// and so is 10^k for k <= 22, so one division gives the correctly rounded value.
bool TryConvertShort(std::u16string_view digits, double& value) {
  if (digits.size() > 16) return false;
  std::uint64_t mantissa = 0;
  std::size_t count = 0;
  std::size_t fraction = 0;
  bool seenPoint = false;
  for (const char16_t c : digits) {
    if (c == u'.') {
      seenPoint = true;
      continue;
    }
    if (!IsAsciiDigit(c)) return false;
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - u'0');
    ++count;
    if (seenPoint) ++fraction;
  }
  if (count > 15) return false;
  value = static_cast<double>(mantissa) / PowersOfTen[fraction];
  return true;
}

// Reads digits with at most one "." and from 1 to 15 digits, the form of nearly every literal,
// in one scan: IsPlainDecimal and TryConvertShort at once. Returns false for any other text.
bool TryReadShortDecimal(std::u16string_view text, double& value) {
  if (text.empty() || text.size() > 16) return false;
  std::uint64_t mantissa = 0;
  std::size_t point = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned>(text[i]) - u'0';
    if (digit < 10) {
      mantissa = mantissa * 10 + digit;
    } else if (text[i] == u'.' && point == text.size()) {
      point = i;
    } else {
      return false;
    }
  }
  const std::size_t count = point == text.size() ? text.size() : text.size() - 1;
  if (count == 0 || count > 15) return false;
  const std::size_t fraction = point == text.size() ? 0 : text.size() - point - 1;
  value = static_cast<double>(mantissa) / PowersOfTen[fraction];
  return true;
}

// Converts a scanned number form; the form is known to be well made.
Converted<double> ConvertForm(std::u16string_view text, const NumberForm& form) {
  std::size_t start = 0;
  if (text[0] == u'+' || text[0] == u'-') start = 1;
  const std::size_t length = form.Length - start;
  if (double shortValue = 0; TryConvertShort(text.substr(start, length), shortValue)) {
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
  const auto result = std::from_chars(buffer, buffer + length, value);
  Converted<double> converted;
  if (result.ec == std::errc::result_out_of_range) {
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

std::u16string_view TrimSpaces(std::u16string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsSpace(text[first])) ++first;
  while (last > first && IsSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}


// The nearest integer to y, ties to even, independent of the rounding mode.
double RoundHalfEven(double y) {
  const double lower = std::floor(y);
  const double fraction = y - lower;
  if (fraction > 0.5) return lower + 1;
  if (fraction < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// Returns true when text is digits with at most one "." and at least one digit, the form of
// nearly every literal; such a text needs no general scan.
bool IsPlainDecimal(std::u16string_view text) {
  bool seenPoint = false;
  bool seenDigit = false;
  for (const char16_t c : text) {
    if (IsAsciiDigit(c)) {
      seenDigit = true;
    } else if (c == u'.' && !seenPoint) {
      seenPoint = true;
    } else {
      return false;
    }
  }
  return seenDigit;
}

}  // namespace

std::u16string NumberToText(double x) {
  char16_t buffer[MaxNumberText];
  const char16_t* const end = WriteNumber(buffer, x, false);
  return std::u16string(buffer, static_cast<std::size_t>(end - buffer));
}

std::u16string NumberToSignedText(double x) {
  char16_t buffer[MaxNumberText];
  const char16_t* const end = WriteNumber(buffer, x, true);
  return std::u16string(buffer, static_cast<std::size_t>(end - buffer));
}

void AppendSignedText(std::u16string& out, double x) { AppendNumber(out, x, true); }

Converted<double> RoundToTextDigits(double x) {
  if (!std::isfinite(x)) return {x, ConversionStatus::Failure};
  // Integers below 10^15 have at most 15 digits: their text is exact.
  if (std::fabs(x) < 1e15 && std::floor(x) == x) return {x, ConversionStatus::Ok};
  const DecimalDigits d = Decompose(std::fabs(x));
  char buffer[40];
  std::memcpy(buffer, d.Digits.data(), static_cast<std::size_t>(d.Count));
  char* end = buffer + d.Count;
  *end++ = 'e';
  end = std::to_chars(end, buffer + sizeof buffer, d.Exponent - d.Count + 1).ptr;
  double value = 0;
  const auto result = std::from_chars(buffer, end, value);
  Converted<double> converted;
  if (result.ec == std::errc::result_out_of_range) {
    converted.Status = d.Exponent > 0 ? ConversionStatus::Overflow : ConversionStatus::Ok;
    value = d.Exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  converted.Value = x < 0 ? -value : value;
  return converted;
}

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

Converted<std::int32_t> ToInt32(double x) {
  if (std::isnan(x)) return {0, ConversionStatus::Overflow};
  const double rounded = RoundHalfEven(x);
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return {0, ConversionStatus::Overflow};
  return {static_cast<std::int32_t>(rounded), ConversionStatus::Ok};
}

double RoundDecimal(double x, int places) {
  const double scale = PowersOfTen[static_cast<std::size_t>(places)];
  const double scaled = x * scale;
  if (!std::isfinite(scaled)) return x;
  return RoundHalfEven(scaled) / scale;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  // ASCII, nearly all of an expression sheet, is copied in one run.
  std::size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
  out.resize(ascii);
  for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(text[i]);
  if (ascii == text.size()) return out;
  out.reserve(text.size() + (text.size() - ascii) * 2);
  for (std::size_t i = ascii; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when it is malformed.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, c = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, c = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, c = b0 & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Decodes text; a malformed sequence makes it fail, or becomes U+FFFD when replace is set.
bool DecodeAll(std::string_view text, std::u16string& out, bool replace) {
  std::size_t ascii = 0;
  while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
  out.resize(ascii);
  for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<char16_t>(text[i]);
  if (ascii == text.size()) return true;
  out.reserve(text.size());
  for (std::size_t i = ascii; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(text, i, c);
    if (length == 0) {
      if (!replace) return false;
      out += u'\uFFFD';
      ++i;
      continue;
    }
    AppendUtf16(out, c);
    i += length;
  }
  return true;
}

}  // namespace

bool TryFromUtf8(std::string_view text, std::u16string& out) { return DecodeAll(text, out, false); }

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  DecodeAll(text, out, true);
  return out;
}

}  // namespace numbrel
