#include "engine/NumberFormatting.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "common/BitCast.h"
#include "engine/FloatChars.h"
#include "engine/Rounding.h"
#include "engine/WideUnsigned.h"

namespace numbrel {
namespace detail {
int FloorLog10OfPowerOfTwo(int b);
}  // namespace detail
namespace {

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

/// The digits of a scientific form "d.ddde+XX" (or "de+XX") as WriteScientific writes it, padded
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
  const char* const end = detail::WriteScientific(buffer, buffer + sizeof buffer, magnitude, 16);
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
  const char* const end = detail::WriteScientific(buffer, buffer + sizeof buffer, magnitude, -1);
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

// 10^p for p up to 20, the first power beyond 2^64, in the 128-bit type Wide.
constexpr std::size_t WideTenPowerCount = 21;
template <class Wide>
constexpr std::array<Wide, WideTenPowerCount> WidePowersOfTen = [] {
  std::array<Wide, WideTenPowerCount> powers{};
  Wide power = 1;
  for (Wide& p : powers) {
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
template <class Wide>
std::uint64_t ScaleUp(std::uint64_t significand, int binaryExponent, int k) {
  const Wide product = Wide{significand} * PowersOfFive[static_cast<std::size_t>(k)] * 25;
  return static_cast<std::uint64_t>(product >> (-(binaryExponent + k) - 3));
}

// For 1 <= p = e - 14 <= 20, b <= 116, so q <= 64 and 200 * m * 2^q < 2^125; a negative q,
// just above 10^15, moves into the divisor.
template <class Wide>
std::uint64_t ScaleDown(std::uint64_t significand, int binaryExponent, int p) {
  Wide numerator = Wide{significand} * 200;
  Wide denominator = WidePowersOfTen<Wide>[static_cast<std::size_t>(p)];
  if (binaryExponent >= 0) {
    numerator <<= binaryExponent;
  } else {
    denominator <<= -binaryExponent;
  }
  return static_cast<std::uint64_t>(numerator / denominator);
}

// A positive normal double is 1.f * 2^b: 52 stored fraction bits f below the exponent b + 1023,
// the biased exponent. With its hidden leading bit the significand is the 53-bit integer m, and
// the value is m * 2^q for q = b - 52, that is the biased exponent - 1075.
constexpr int StoredSignificandBits = std::numeric_limits<double>::digits - 1;
constexpr int ExponentBias = std::numeric_limits<double>::max_exponent - 1;
constexpr int IntegerSignificandBias = ExponentBias + StoredSignificandBits;
static_assert(StoredSignificandBits == 52 && ExponentBias == 1023 && IntegerSignificandBias == 1075);

// Decomposes a magnitude from 2^-43 (about 1.1e-13) up to 2^117 (about 1.7e35) with exact
// integer arithmetic; returns false, leaving result alone, outside that range.
//
// With t = x * 10^(14 - e) in [10^14, 10^15), the 17-digit form of x is 100 * floor(t) + g, g
// being 100 * fraction(t) rounded half to even (g = 100 carries into the next digit). Its
// rounding to 15 digits goes up exactly when g >= 50, that is when 100 * fraction(t) >= 49.5
// (49.5 itself goes to the even 50), when floor(200 * fraction(t)) >= 99. So with
// w = floor(200 * t) the 15 digits are (w + 101) / 200.
template <class Wide>
bool TryDecomposeExactly(double magnitude, DecimalDigits& result) {
  const auto bits = common::BitCast<std::uint64_t>(magnitude);
  const int biasedExponent = static_cast<int>(bits >> StoredSignificandBits);
  if (biasedExponent == 0) return false;
  const std::uint64_t hiddenBit = std::uint64_t{1} << StoredSignificandBits;
  const std::uint64_t significand = (bits & (hiddenBit - 1)) | hiddenBit;
  const int binaryExponent = biasedExponent - IntegerSignificandBias;
  int e = detail::FloorLog10OfPowerOfTwo(biasedExponent - ExponentBias);
  if (e < LowestExactExponent || e > HighestExactExponent) return false;
  std::uint64_t w = e <= 14 ? ScaleUp<Wide>(significand, binaryExponent, 14 - e)
                            : ScaleDown<Wide>(significand, binaryExponent, e - 14);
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
  if (DecimalDigits result; TryDecomposeExactly<UInt128>(magnitude, result)) return result;
  return DecomposeByShortestForm(magnitude);
}

bool UsesPlainForm(const DecimalDigits& d) {
  if (d.Exponent >= 0) return d.Exponent <= 14;
  return (-d.Exponent - 1) + d.Count <= 15;
}

using detail::DigitPairs;

// Writes the two digits of the integer part of the 32.32 fixed-point y at out and returns the
// fraction times 100, which brings the next two digits into the integer part.
std::uint64_t WritePair(char16_t* out, std::uint64_t y) {
  std::memcpy(out, &DigitPairs[2 * static_cast<std::size_t>(y >> 32)], 2 * sizeof(char16_t));
  return (y & 0xFFFF'FFFF) * 100;
}

// Writes the eight digits of n < 10^8 at out. y starts as n / 10^6 in 32.32 fixed point (the
// factor 281 474 977 is 2^48 / 10^6 rounded up, the shift takes 2^16 back off), rounded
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

using detail::ShortDecimal;
using detail::ShortDecimalPlaces;
using detail::TryShortDecimal;

// Writes the digits of n, two at a time, and returns the end.
char16_t* WriteWhole(char16_t* out, std::uint64_t n) {
  if (n < 10) {
    *out++ = static_cast<char16_t>(u'0' + n);
    return out;
  }
  char16_t digits[20];
  char16_t* const end = digits + std::size(digits);
  for (const char16_t* p = detail::WriteWholeBefore(end, n, false); p != end;) *out++ = *p++;
  return out;
}

// Writes a short decimal in the plain form, which is always its form, and returns the end: the
// six decimals two at a time, then without their trailing zeros (a decimal has one other than
// 0, or it would be an integer).
char16_t* WriteShortDecimal(char16_t* out, ShortDecimal d, bool leadingZero) {
  if (d.Places == 0) return WriteWhole(out, d.Units);
  static_assert(ShortDecimalPlaces == 6, "three pairs of decimals");
  const std::uint64_t whole = d.Units / 1'000'000;
  const auto fraction = static_cast<std::size_t>(d.Units % 1'000'000);
  if (whole != 0 || leadingZero) out = WriteWhole(out, whole);
  *out++ = u'.';
  std::memcpy(out, &DigitPairs[2 * (fraction / 10000)], 2 * sizeof(char16_t));
  std::memcpy(out + 2, &DigitPairs[2 * (fraction / 100 % 100)], 2 * sizeof(char16_t));
  std::memcpy(out + 4, &DigitPairs[2 * (fraction % 100)], 2 * sizeof(char16_t));
  out += 6;
  while (out[-1] == u'0') --out;
  return out;
}

// Writes the text of x at out and returns its end: signed adds the space of non-negative
// values and drops the "0" before the point.
char16_t* WriteNumber(char16_t* out, double x, bool signedForm) {
  // The most frequent numbers first: a short decimal, 0 among them (no NaN or infinity is one).
  if (ShortDecimal shortDecimal; TryShortDecimal(std::fabs(x), shortDecimal)) {
    if (x < 0) {
      *out++ = u'-';
    } else if (signedForm) {
      *out++ = u' ';
    }
    return WriteShortDecimal(out, shortDecimal, !signedForm);
  }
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
  const DecimalDigits d = Decompose(std::fabs(x));
  const DigitText digits = SpellDigits(d);
  return UsesPlainForm(d) ? WritePlain(out, d, digits.Text(), !signedForm)
                          : WriteExponentForm(out, d, digits.Text());
}

[[gnu::always_inline]] inline void AppendNumber(std::u16string& out, double x, bool signedForm) {
  char16_t buffer[MaxNumberText];
  const char16_t* const end = WriteNumber(buffer, x, signedForm);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// Reads the digits back as the nearest double, as ReadDecimal does; Overflow beyond the double
// range.
Converted<double> ReadDigits(const DecimalDigits& d) {
  // The significant digits alone: an integer below 10^15, so an exact double.
  const std::uint64_t significand = std::uint64_t{d.High} * 100'000'000 + d.Low;
  const std::uint64_t digits =
      significand / static_cast<std::uint64_t>(WidePowersOfTen<UInt128>[static_cast<std::size_t>(15 - d.Count)]);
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
  if (!detail::ReadDecimal(buffer, end, value)) {
    if (scale > 0) return {std::numeric_limits<double>::infinity(), ConversionStatus::Overflow};
    return {0.0, ConversionStatus::Ok};
  }
  return {value, ConversionStatus::Ok};
}

}  // namespace

namespace detail {

// 78913 / 2^18 is log10 2 less about 7.9e-7, so for the exponents of doubles the product falls
// into the same integer interval as b * log10 2 (checked for every exponent of a double).
int FloorLog10OfPowerOfTwo(int b) { return (b * 78913) >> 18; }

void WriteEightDigits(char16_t* out, std::uint32_t n) { numbrel::WriteEightDigits(out, n); }


bool ExactFifteenDigits(double magnitude, bool portableArithmetic, std::uint64_t& digits, int& exponent) {
  DecimalDigits d;
  const bool exact = portableArithmetic ? TryDecomposeExactly<PortableUInt128>(magnitude, d)
                                        : TryDecomposeExactly<UInt128>(magnitude, d);
  if (!exact) return false;
  digits = std::uint64_t{d.High} * 100'000'000 + d.Low;
  exponent = d.Exponent;
  return true;
}

}  // namespace detail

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

void AssignText(std::u16string& out, double x) {
  if (AssignWholeText(out, x)) return;
  char16_t buffer[MaxNumberText];
  const auto length = static_cast<std::size_t>(WriteNumber(buffer, x, false) - buffer);
  // Written where out has its units when it is as long already.
  if (out.size() >= length) {
    out.resize(length);
    std::memcpy(out.data(), buffer, length * sizeof(char16_t));
  } else {
    out.assign(buffer, length);
  }
}

Converted<double> detail::RoundOtherToTextDigits(double x) {
  if (!std::isfinite(x)) return {x, ConversionStatus::Failure};
  Converted<double> converted = ReadDigits(Decompose(std::fabs(x)));
  if (x < 0) converted.Value = -converted.Value;
  return converted;
}

}  // namespace numbrel
