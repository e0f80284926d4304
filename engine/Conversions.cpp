#include "engine/Conversions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "common/AsciiText.h"

namespace numbrel {
namespace {

__extension__ typedef unsigned __int128 UInt128;

constexpr std::uint64_t TenToFourteen = 100'000'000'000'000;
constexpr std::uint64_t TenToFifteen = 10 * TenToFourteen;

/// A finite, non-zero magnitude at 15 significant digits: s * 10^(Exponent - 14) for the
/// significand s = High * 10^8 + Low, 10^14 <= s < 10^15, of which the leading Count digits are
/// significant and the rest are zeros.
struct DecimalDigits {
  std::uint32_t High = 0;  ///< the leading seven digits
  std::uint32_t Low = 0;   ///< the last eight digits
  int Count = 0;
  int Exponent = 0;
};

// The number of significant digits of high * 10^8 + low, counting trailing zeros away in
// steps of 4, 2 and 1; high has seven digits.
int CountSignificant(std::uint32_t high, std::uint32_t low) {
  int zeros = 0;
  std::uint32_t rest = low;
  if (low == 0) {
    zeros = 8;
    rest = high;
  }
  if (rest % 10000 == 0) {
    zeros += 4;
    rest /= 10000;
  }
  if (rest % 100 == 0) {
    zeros += 2;
    rest /= 100;
  }
  if (rest % 10 == 0) ++zeros;
  return 15 - zeros;
}

// The digits of value * 10^(exponent - 14) for 10^14 <= value <= 10^15; 10^15 is a carry out of
// the 15 digits.
DecimalDigits MakeDigits(std::uint64_t value, int exponent) {
  if (value == TenToFifteen) {
    value = TenToFourteen;
    ++exponent;
  }
  const auto high = static_cast<std::uint32_t>(value / 100'000'000);
  const auto low = static_cast<std::uint32_t>(value % 100'000'000);
  return {high, low, CountSignificant(high, low), exponent};
}

/// The digits of a scientific form "d.ddde+XX" (or "de+XX") as std::to_chars writes it, padded
/// with zeros.
struct ScientificForm {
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

ScientificForm SplitScientific(const char* buffer, const char* end) {
  const char* e = static_cast<const char*>(std::memchr(buffer, 'e', static_cast<std::size_t>(end - buffer)));
  ScientificForm form;
  form.Digits.fill('0');
  form.Digits[0] = buffer[0];
  std::size_t count = 1;
  if (e - buffer > 2) {
    const std::size_t fraction =
        std::min(static_cast<std::size_t>(e - buffer - 2), form.Digits.size() - 1);
    std::memcpy(form.Digits.data() + 1, buffer + 2, fraction);
    count += fraction;
  }
  form.Count = static_cast<int>(count);
  form.Exponent = ParseExponent(e + 1, end);
  return form;
}

// Rounds the leading digits of form half away from zero to 15.
DecimalDigits RoundAtFifteen(const ScientificForm& form) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 15; ++i) value = value * 10 + static_cast<std::uint64_t>(form.Digits[i] - '0');
  return MakeDigits(value + (form.Digits[15] >= '5' ? 1 : 0), form.Exponent);
}

// The correctly rounded 17-digit form, rounded half away from zero to 15 digits.
DecimalDigits DecomposeFrom17(double magnitude) {
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                 std::chars_format::scientific, 16).ptr;
  return RoundAtFifteen(SplitScientific(buffer, end));
}

// Takes the correctly rounded 17-digit form, then rounds it half away from zero to 15 digits.
// The shortest round-trip form, which is much cheaper to produce, lies within about 11 units
// of the 17th digit of that form (for normal numbers), and a 17-digit shortest form is that form
// itself. So the shortest form decides, unless it has 16 digits and its 16th digit lies near the
// half.
DecimalDigits DecomposeByShortestForm(double magnitude) {
  // Subnormal numbers carry fewer bits, so their shortest form may stand further off.
  if (magnitude < std::numeric_limits<double>::min()) return DecomposeFrom17(magnitude);
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                 std::chars_format::scientific).ptr;
  const ScientificForm form = SplitScientific(buffer, end);
  const char sixteenth = form.Digits[15];
  if (form.Count == 16 && sixteenth >= '3' && sixteenth <= '6') return DecomposeFrom17(magnitude);
  return RoundAtFifteen(form);
}

// 5^k for k up to 27, the last power below 2^63: its product with a 53-bit significand stays
// below 2^116.
constexpr std::size_t FivePowerCount = 28;
constexpr std::array<std::uint64_t, FivePowerCount> PowersOfFive = [] {
  std::array<std::uint64_t, FivePowerCount> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 5;
  }
  return powers;
}();
static_assert(PowersOfFive[FivePowerCount - 1] == 7'450'580'596'923'828'125u);

constexpr std::size_t WideTenPowerCount = 21;
constexpr std::array<UInt128, WideTenPowerCount> WidePowersOfTen = [] {
  std::array<UInt128, WideTenPowerCount> powers{};
  UInt128 power = 1;
  for (UInt128& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The decimal exponents e that ScaleUp and ScaleDown take: 10^(14 - e) needs a power of five of
// the table, 10^(e - 14) a power of ten of the table.
constexpr int LowestExactExponent = 14 - static_cast<int>(FivePowerCount - 1);
constexpr int HighestExactExponent = 14 + static_cast<int>(WideTenPowerCount - 1);

// Both return floor(200 * t), t = x * 10^(14 - e) for x = m * 2^q whose leading bit 2^b gives
// e = floor(log10 2^b): then 10^e <= x < 10^(e + 2), and floor(200 * t) < 2 * 10^18.

// For 0 <= k = 14 - e <= 27, m * 5^k < 2^116, and over that range q + k lies between -71 and -3,
// so with 200 = 25 * 2^3 what is left of the power of two is a right shift.
std::uint64_t ScaleUp(std::uint64_t significand, int binaryExponent, int k) {
  const UInt128 product = UInt128{significand} * PowersOfFive[static_cast<std::size_t>(k)] * 25;
  return static_cast<std::uint64_t>(product >> (-(binaryExponent + k) - 3));
}

// For 1 <= p = e - 14 <= 20, b <= 116, so q <= 64 and 200 * m * 2^q < 2^125; a negative q,
// just above 10^15, moves into the divisor.
std::uint64_t ScaleDown(std::uint64_t significand, int binaryExponent, int p) {
  UInt128 numerator = UInt128{significand} * 200;
  UInt128 denominator = WidePowersOfTen[static_cast<std::size_t>(p)];
  if (binaryExponent >= 0) {
    numerator <<= binaryExponent;
  } else {
    denominator <<= -binaryExponent;
  }
  return static_cast<std::uint64_t>(numerator / denominator);
}

// Decomposes a magnitude from 2^-43 (about 1.1e-13) up to 2^117 (about 1.7e35) with exact
// integer arithmetic; returns false, leaving result alone, outside that range.
//
// With t = x * 10^(14 - e) in [10^14, 10^15), the 17-digit form of x is 100 * floor(t) + g, g
// being 100 * fraction(t) rounded half to even (g = 100 carries into the next digit). Its
// rounding to 15 digits goes up exactly when g >= 50, that is when 100 * fraction(t) >= 49.5
// (49.5 itself goes to the even 50), when floor(200 * fraction(t)) >= 99. So with
// w = floor(200 * t) the 15 digits are (w + 101) / 200.
bool TryDecomposeExactly(double magnitude, DecimalDigits& result) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biasedExponent = static_cast<int>(bits >> 52);
  if (biasedExponent == 0) return false;
  const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const int binaryExponent = biasedExponent - 1075;
  int e = ((biasedExponent - 1023) * 78913) >> 18;  // floor(log10 2^b)
  if (e < LowestExactExponent || e > HighestExactExponent) return false;
  std::uint64_t w = e <= 14 ? ScaleUp(significand, binaryExponent, 14 - e)
                            : ScaleDown(significand, binaryExponent, e - 14);
  // x >= 10^(e + 1): floor(floor(200 * t) / 10) is floor(200 * t / 10).
  if (w >= 200 * TenToFifteen) {
    w /= 10;
    ++e;
  }
  result = MakeDigits((w + 101) / 200, e);
  return true;
}

// The digits at 15 significant digits of the correctly rounded 17-digit form, rounded half away
// from zero.
DecimalDigits Decompose(double magnitude) {
  if (DecimalDigits result; TryDecomposeExactly(magnitude, result)) return result;
  return DecomposeByShortestForm(magnitude);
}

bool UsesPlainForm(const DecimalDigits& d) {
  if (d.Exponent >= 0) return d.Exponent <= 14;
  return (-d.Exponent - 1) + d.Count <= 15;
}

constexpr std::array<char16_t, 200> DigitPairs = [] {
  std::array<char16_t, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char16_t>(u'0' + i / 10);
    pairs[2 * i + 1] = static_cast<char16_t>(u'0' + i % 10);
  }
  return pairs;
}();

// Writes the two digits of the integer part of the 32.32 fixed-point y at out and returns the
// fraction times 100, which brings the next two digits into the integer part.
std::uint64_t WritePair(char16_t* out, std::uint64_t y) {
  std::memcpy(out, &DigitPairs[2 * (y >> 32)], 2 * sizeof(char16_t));
  return (y & 0xFFFF'FFFF) * 100;
}

// Writes the eight digits of n < 10^8 at out. y starts as n / 10^6 in 32.32 fixed point, rounded
// up by less than a unit of the last pair (checked for every n).
void WriteEightDigits(char16_t* out, std::uint32_t n) {
  std::uint64_t y = (std::uint64_t{n} * 281'474'977 >> 16) + 1;
  y = WritePair(out, y);
  y = WritePair(out + 2, y);
  y = WritePair(out + 4, y);
  WritePair(out + 6, y);
}

// The layout copies 16 code units at a time, so the texts are built in buffers with room past
// their end: the longest text, "-0.000000000000001" or "-1.23456789012345E-308", stays well
// inside.
constexpr std::size_t CopyLength = 16;
constexpr std::size_t MaxNumberText = 48;

/// The 15 digits of a DecimalDigits as UTF-16, Text[0..15), with room to copy 16 from any digit.
struct DigitText {
  std::array<char16_t, 2 * CopyLength> Units{};
  [[nodiscard]] const char16_t* Text() const { return Units.data() + 1; }
};

DigitText SpellDigits(const DecimalDigits& d) {
  DigitText text;
  // A leading zero makes the 15 digits two groups of eight.
  WriteEightDigits(text.Units.data(), d.High);
  WriteEightDigits(text.Units.data() + 8, d.Low);
  return text;
}

void CopySixteen(char16_t* out, const char16_t* from) { std::memcpy(out, from, CopyLength * sizeof(char16_t)); }

constexpr std::array<char16_t, CopyLength> Zeros = [] {
  std::array<char16_t, CopyLength> zeros{};
  zeros.fill(u'0');
  return zeros;
}();

// Writes the plain form at out and returns the end of what it wrote.
char16_t* WritePlain(char16_t* out, const DecimalDigits& d, const char16_t* digits, bool leadingZero) {
  if (d.Exponent < 0) {
    if (leadingZero) *out++ = u'0';
    *out++ = u'.';
    const int zeros = -d.Exponent - 1;
    CopySixteen(out, Zeros.data());
    CopySixteen(out + zeros, digits);
    return out + zeros + d.Count;
  }
  // The digits past Count are zeros, which an integer part needs anyway.
  const int integerDigits = d.Exponent + 1;
  CopySixteen(out, digits);
  if (d.Count <= integerDigits) return out + integerDigits;
  out[integerDigits] = u'.';
  CopySixteen(out + integerDigits + 1, digits + integerDigits);
  return out + d.Count + 1;
}

char16_t* WriteExponentForm(char16_t* out, const DecimalDigits& d, const char16_t* digits) {
  *out++ = digits[0];
  if (d.Count > 1) {
    *out = u'.';
    CopySixteen(out + 1, digits + 1);
    out += d.Count;
  }
  *out++ = u'E';
  *out++ = d.Exponent < 0 ? u'-' : u'+';
  const int magnitude = d.Exponent < 0 ? -d.Exponent : d.Exponent;
  if (magnitude >= 100) *out++ = static_cast<char16_t>(u'0' + magnitude / 100);
  std::memcpy(out, &DigitPairs[2 * static_cast<std::size_t>(magnitude % 100)], 2 * sizeof(char16_t));
  return out + 2;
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
  const DigitText digits = SpellDigits(d);
  return UsesPlainForm(d) ? WritePlain(out, d, digits.Text(), !signedForm)
                          : WriteExponentForm(out, d, digits.Text());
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
  value = ShortDecimalValue(mantissa, fraction);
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
  value = ShortDecimalValue(mantissa, fraction);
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


// The nearest integer to y, ties to even, independent of the rounding mode.
double RoundHalfEven(double y) {
  const double lower = std::floor(y);
  const double fraction = y - lower;
  if (fraction > 0.5) return lower + 1;
  if (fraction < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// Reads the digits back as the nearest double, as from_chars would; Overflow beyond the double
// range.
Converted<double> ReadDigits(const DecimalDigits& d) {
  // The significant digits alone: an integer below 10^15, so an exact double.
  const std::uint64_t significand = std::uint64_t{d.High} * 100'000'000 + d.Low;
  const std::uint64_t digits =
      significand / static_cast<std::uint64_t>(WidePowersOfTen[static_cast<std::size_t>(15 - d.Count)]);
  const int scale = d.Exponent - d.Count + 1;
  // Where 10^|scale| is exact as well, one correctly rounded product or quotient is the nearest
  // double.
  if (scale >= -22 && scale <= 22) {
    const double power = PowersOfTen[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
    const double exact = static_cast<double>(digits);
    return {scale < 0 ? exact / power : exact * power, ConversionStatus::Ok};
  }
  // At most 15 digits, "e" and a sign and four exponent digits.
  char buffer[24];
  char* end = std::to_chars(buffer, buffer + 15, digits).ptr;
  *end++ = 'e';
  end = std::to_chars(end, buffer + sizeof buffer, scale).ptr;
  double value = 0;
  if (std::from_chars(buffer, end, value).ec == std::errc::result_out_of_range) {
    if (scale > 0) return {std::numeric_limits<double>::infinity(), ConversionStatus::Overflow};
    return {0.0, ConversionStatus::Ok};
  }
  return {value, ConversionStatus::Ok};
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

void AppendText(std::u16string& out, double x) { AppendNumber(out, x, false); }

Converted<double> RoundToTextDigits(double x) {
  if (!std::isfinite(x)) return {x, ConversionStatus::Failure};
  // Integers below 10^15 have at most 15 digits: their text is exact.
  if (std::fabs(x) < 1e15 && std::floor(x) == x) return {x, ConversionStatus::Ok};
  Converted<double> converted = ReadDigits(Decompose(std::fabs(x)));
  if (x < 0) converted.Value = -converted.Value;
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

}  // namespace numbrel
