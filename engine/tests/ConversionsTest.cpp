#include "engine/Conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/BitCast.h"
#include "common/Unicode.h"
#include "engine/FloatChars.h"
#include "engine/NumberFormatting.h"
#include "engine/WideUnsigned.h"

namespace numbrel {
namespace {

// One number with both of its texts. The signed text has a space where a minus would stand and
// drops the zero before a decimal point, so 0.5 is "0.5" in one and " .5" in the other.
struct TextCase {
  double Value;
  const char16_t* Text;
  const char16_t* SignedText;
};

TEST(NumberToTextTest, FormatsFifteenDigitsInPlainOrExponentForm) {
  const TextCase cases[] = {
      {0.0, u"0", u" 0"},
      {-0.0, u"0", u" 0"},
      {0.5, u"0.5", u" .5"},
      {-0.25, u"-0.25", u"-.25"},
      {5, u"5", u" 5"},
      {618987100438218.0, u"618987100438218", u" 618987100438218"},
      {1e15, u"1E+15", u" 1E+15"},
      {1.15292150460685E+18, u"1.15292150460685E+18", u" 1.15292150460685E+18"},
      {8.27779217663328E-04, u"8.27779217663328E-04", u" 8.27779217663328E-04"},
      {12.786733914787, u"12.786733914787", u" 12.786733914787"},
      {1e-20, u"1E-20", u" 1E-20"},
      {-3.24998554110389E-10, u"-3.24998554110389E-10", u"-3.24998554110389E-10"},
      // The 17-digit form 9.0422893441866350 rounds half away from zero.
      {9.042289344186634991, u"9.04228934418664", u" 9.04228934418664"},
      {2.9999999999999996, u"3", u" 3"},
      {1.0 / 3, u"0.333333333333333", u" .333333333333333"},
      {1e-5, u"0.00001", u" .00001"},
      {0.000123456789012345, u"1.23456789012345E-04", u" 1.23456789012345E-04"},
      {99999999999999.95, u"100000000000000", u" 100000000000000"},
      {1.7976931348623157e308, u"1.79769313486232E+308", u" 1.79769313486232E+308"},
      {5e-324, u"4.94065645841247E-324", u" 4.94065645841247E-324"},
      {std::numeric_limits<double>::infinity(), u"Inf", u" Inf"},
      {-std::numeric_limits<double>::infinity(), u"-Inf", u"-Inf"},
      {std::numeric_limits<double>::quiet_NaN(), u"NaN", u" NaN"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(NumberToText(c.Value), c.Text);
    EXPECT_EQ(NumberToSignedText(c.Value), c.SignedText);
    std::u16string assigned = u"x";
    AssignText(assigned, c.Value);
    EXPECT_EQ(assigned, c.Text);
  }
}

// The integers' own way takes exactly the integers other than 0 below 10^15, and writes the
// text NumberToText writes, over whatever the string held.
TEST(NumberToTextTest, WritesTheIntegersBelowTenToFifteenAtOnce) {
  const double taken[] = {1, -1, 5, 9, 10, -10, 99, 100, 12345, -2147483648.0, 4294967296.0,
                          999999999999999, -999999999999999, 123456789012345, 100000000000000};
  const double left[] = {0.0, -0.0, 0.5, -0.5, 1e15, -1e15, 999999999999999.5, 9007199254740992.0,
                         1e300, 1e-300, std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (const double x : taken) {
    SCOPED_TRACE(x);
    std::u16string text = u"previous";
    EXPECT_TRUE(AssignWholeText(text, x));
    EXPECT_EQ(text, NumberToText(x));
  }
  for (const double x : left) {
    SCOPED_TRACE(x);
    std::u16string text = u"previous";
    EXPECT_FALSE(AssignWholeText(text, x));
    EXPECT_EQ(text, u"previous");
  }
}

// The digits of |x| by the letter of the rule: the 17-digit form that the C library prints
// (correctly rounded), rounded half away from zero to 15 digits, trailing zeros dropped.
std::string ReferenceDigits(double x, int& exponent) {
  char buffer[64];
  // One digit before the point and 16 after it give the 17 digits.
  std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(x));
  std::string digits;
  for (const char* p = buffer; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  // The 16th digit decides alone: from 5 up, the dropped pair is at least 50, whatever the 17th
  // digit is.
  const bool up = digits[15] >= '5';
  digits.resize(15);
  // Carries the one to the left. A 9 becomes 0 and passes the carry on; the first other digit
  // takes it and ends the loop.
  for (int i = 14; up && i >= 0; --i) {
    if (digits[static_cast<std::size_t>(i)] != '9') {
      ++digits[static_cast<std::size_t>(i)];
      break;
    }
    digits[static_cast<std::size_t>(i)] = '0';
    if (i == 0) {
      // The carry ran through 15 nines, so the digits become 1 and zeros, one decade higher:
      // 9.99999999999999|50E+14 turns into 1E+15.
      digits = "1" + digits.substr(0, 14);
      ++exponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

TEST(NumberToTextTest, AgreesWithTheRuleOnRandomNumbers) {
  std::mt19937_64 random(2024);
  for (int i = 0; i < 200000; ++i) {
    double x = 0;
    switch (i % 4) {
      case 0: x = common::BitCast<double>(random()); break;
      case 3: x = common::BitCast<double>(random() >> 12); break;  // subnormal
      case 1: x = static_cast<double>(random() % 100000000) / 1000.0 + 1.0 / 3; break;
      default: x = std::sin(static_cast<double>(random() % 1000000)) * 1e5; break;
    }
    if (!std::isfinite(x) || x == 0) continue;
    int exponent = 0;
    const std::string digits = ReferenceDigits(x, exponent);
    const std::string expected = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") +
                                 "E" + (exponent < 0 ? "-" : "+") +
                                 (std::abs(exponent) < 10 ? "0" : "") + std::to_string(std::abs(exponent));
    // Compare through the exponent form, which every value can be written in.
    const std::string text = ToUtf8(NumberToText(std::fabs(x) * 1.0));
    const double back = std::strtod(text.c_str(), nullptr);
    SCOPED_TRACE(expected + " vs " + text);
    EXPECT_EQ(back, std::strtod(expected.c_str(), nullptr));
    ASSERT_EQ(RoundToTextDigits(x).Value, std::copysign(std::strtod(expected.c_str(), nullptr), x));
  }
}

// The correctly rounded 17-digit form of x, "d.dddddddddddddddde+XX", into buffer: through
// std::to_chars where there is one, which is faster than the C library, and the C library's
// printf elsewhere. Returns the end of the text.
char* WriteSeventeenDigitForm(char* buffer, std::size_t size, double x) {
#if defined(__cpp_lib_to_chars)
  char* const end = std::to_chars(buffer, buffer + size - 1, x, std::chars_format::scientific, 16).ptr;
#else
  char* const end = buffer + std::snprintf(buffer, size, "%.16e", x);
#endif
  *end = '\0';
  return end;
}

// The same rule through WriteSeventeenDigitForm: the text of |x| laid out from the rounded
// digits, plain when that needs at most 15 digit places.
std::string ExpectedMagnitudeText(double x) {
  char form[32];
  WriteSeventeenDigitForm(form, sizeof form, std::fabs(x));
  int exponent = std::atoi(std::strchr(form, 'e') + 1);
  char digits[17];
  digits[0] = form[0];
  std::memcpy(digits + 1, form + 2, 16);
  if (digits[15] >= '5') {
    int last = 14;
    while (last >= 0 && digits[last] == '9') digits[last--] = '0';
    if (last < 0) {
      digits[0] = '1';
      ++exponent;
    } else {
      ++digits[last];
    }
  }
  int count = 15;
  while (count > 1 && digits[count - 1] == '0') --count;
  std::string text;
  if (exponent >= 0 && exponent <= 14) {
    for (int i = 0; i <= std::max(exponent, count - 1); ++i) {
      if (i == exponent + 1) text += '.';
      text += i < count ? digits[i] : '0';
    }
    return text;
  }
  if (exponent < 0 && -exponent - 1 + count <= 15) {
    return text.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits, static_cast<std::size_t>(count));
  }
  text += digits[0];
  if (count > 1) text.append(".").append(digits + 1, static_cast<std::size_t>(count - 1));
  text += exponent < 0 ? "E-" : "E+";
  const int magnitude = std::abs(exponent);
  if (magnitude >= 100) text += static_cast<char>('0' + magnitude / 100);
  text += static_cast<char>('0' + magnitude / 10 % 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

// Checks the text of x against the rule; all also checks the signed text and that the rounding
// reads the text back.
void ExpectTextsOf(double x, bool all) {
  std::string expected = ExpectedMagnitudeText(x);
  const bool leadingZero = expected.starts_with("0.");
  if (x < 0) expected.insert(0, "-");
  ASSERT_EQ(ToUtf8(NumberToText(x)), expected) << std::hexfloat << x;
  std::u16string assigned = u"a longer text before";
  AssignText(assigned, x);
  ASSERT_EQ(ToUtf8(assigned), expected) << std::hexfloat << x;
  if (!all) return;
  ASSERT_EQ(RoundToTextDigits(x).Value, std::strtod(expected.c_str(), nullptr)) << std::hexfloat << x;
  if (leadingZero) expected.erase(x < 0 ? 1 : 0, 1);
  if (x >= 0) expected.insert(0, " ");
  ASSERT_EQ(ToUtf8(NumberToSignedText(x)), expected) << std::hexfloat << x;
}

// A double whose 17-digit form lies next to the half at the 15th digit: 15 random digits, then
// "49", "50" or "51".
double NearHalf(std::mt19937_64& random) {
  // The range starts at 10^14, so the number has exactly 15 digits. With two more appended it
  // stays below 10^17 and fits in 64 bits.
  const std::uint64_t leading = random() % 900'000'000'000'000 + 100'000'000'000'000;
  const std::uint64_t last = 49 + random() % 3;
  // Exponents from -46 to 33 put the values between about 1e-30 and 1e50.
  const int exponent = static_cast<int>(random() % 80) - 46;
  const std::string text = std::to_string(leading * 100 + last) + "e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

double RandomDouble(std::mt19937_64& random, int kind) {
  const std::uint64_t bits = random();
  switch (kind) {
    case 0: return common::BitCast<double>(bits);  // every exponent
    case 1: {  // from 1e-16 to 1e38, where the text needs no shortest form
      const std::uint64_t biased = 970 + bits % 160;
      return common::BitCast<double>(biased << 52 | (random() & ((std::uint64_t{1} << 52) - 1)));
    }
    case 2: return static_cast<double>(bits % 100'000'000) / static_cast<double>(1 + random() % 100'000);
    case 3: return static_cast<double>(bits % 1'000'000) / 1000.0;
    default: return NearHalf(random);
  }
}

// The sanitizers slow the loop down some fivefold.
#if defined(__has_feature)
#define NUMBREL_HAS_FEATURE(feature) __has_feature(feature)
#else
#define NUMBREL_HAS_FEATURE(feature) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || NUMBREL_HAS_FEATURE(address_sanitizer)
constexpr int RandomRounds = 300'000;
#else
constexpr int RandomRounds = 1'600'000;
#endif

TEST(NumberToTextTest, MatchesTheSeventeenDigitFormOnRandomNumbers) {
  std::mt19937_64 random(77);
  for (int i = 0; i < RandomRounds; ++i) {
    const double x = RandomDouble(random, i % 5);
    if (!std::isfinite(x) || x == 0) continue;
    // The fuller check runs on every fourth round. As 4 and 5 share no factor, each of the five
    // kinds of number still gets it, once in 20 rounds.
    ExpectTextsOf(x, i % 4 == 0);
  }
}

// Decimals of up to six places and 15 digits, the numbers of most sheets, which have a quick
// way of their own, and their neighbouring doubles, which do not take it.
TEST(NumberToTextTest, MatchesTheSeventeenDigitFormOnShortDecimals) {
  std::mt19937_64 random(1906);
  for (int i = 0; i < RandomRounds / 8; ++i) {
    const int places = static_cast<int>(random() % 7);
    const int digits = 1 + static_cast<int>(random() % 15);
    const auto units = static_cast<double>(random() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
    const double x = (i % 2 == 0 ? 1 : -1) * units / std::pow(10.0, places);
    if (x == 0) continue;
    ExpectTextsOf(x, true);
    ExpectTextsOf(std::nextafter(x, 0.0), true);
    ExpectTextsOf(std::nextafter(x, 2 * x), true);
  }
  for (const double x : {1e15 - 1, 1e15, 1e15 + 2, 999999999.999999, 1e9, 1e9 + 0.5, 0.000001, 0.0000015, 1e-7}) {
    SCOPED_TRACE(x);
    ExpectTextsOf(x, true);
    ExpectTextsOf(-x, true);
  }
}

TEST(NumberToTextTest, MatchesTheSeventeenDigitFormAtEdges) {
  std::vector<double> values = {
      999999999999999.5, 999999999999999.375, 99999999999999.95, 562949953421312.125,
      562949953421312.375, 562949953421312.625, 1e15 + 0.25, 1e15 + 0.75, 9007199254740993.0,
      std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(), 2.2250738585072009e-308, 0x1p-44, 0x1p-43,
      0x1p116, 0x1p117, 0x1.fffffffffffffp116, 0x1.fffffffffffffp117};
  // Takes the powers of ten with their neighbours on both sides, where the decimal exponent
  // changes. At the lower end 1e-323 still has a subnormal below it, so no value is zero, and none
  // is infinite at the upper end.
  for (int n = -323; n <= 308; ++n) {
    const double power = std::strtod(("1e" + std::to_string(n)).c_str(), nullptr);
    values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL)});
  }
  for (const double v : values) {
    ExpectTextsOf(v, true);
    ExpectTextsOf(-v, true);
  }
}

// The 16th digit settles these rows. 999999999999999.375 has the digits 9.9999999999999938E+14,
// where the 3 rounds down, and 123456789012345678e18 has 1.2345678901234568E+35, where the 6
// rounds up.
TEST(NumberToTextTest, RoundsTheSeventeenDigitFormHalfAwayFromZero) {
  const TextCase cases[] = {
      // 17 digits 9.9999999999999950E+14: the carry runs through all 15 digits.
      {999999999999999.5, u"1E+15", u" 1E+15"},
      {999999999999999.375, u"999999999999999", u" 999999999999999"},
      // Exactly ...312.125 and ...312.625: the 17th digit is a tie, the 15th decides alone.
      {562949953421312.125, u"562949953421312", u" 562949953421312"},
      {562949953421312.625, u"562949953421313", u" 562949953421313"},
      {0.1 + 0.2, u"0.3", u" .3"},
      {1e-13, u"0.0000000000001", u" .0000000000001"},
      {1.5e-15, u"1.5E-15", u" 1.5E-15"},
      {123456789012345678e18, u"1.23456789012346E+35", u" 1.23456789012346E+35"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(NumberToText(c.Value), c.Text);
    EXPECT_EQ(NumberToSignedText(c.Value), c.SignedText);
  }
}

// The digit writer's fixed-point step is exact for every eight-digit group there is.
TEST(NumberToTextTest, WritesEveryEightDigitGroup) {
  char16_t written[8];
  char16_t expected[8];
  for (std::uint32_t n = 0; n < 100'000'000; ++n) {
    // The group keeps its leading zeros: 42 must come out as "00000042".
    detail::WriteEightDigits(written, n);
    std::uint32_t rest = n;
    // Fills the places from the right, taking the lowest digit off rest each time.
    for (int k = 7; k >= 0; --k, rest /= 10) expected[k] = static_cast<char16_t>(u'0' + rest % 10);
    if (std::memcmp(written, expected, sizeof written) != 0) {
      FAIL() << "the digits of " << n;
    }
  }
}

// floor(b * log10 2) by the multiply and shift, against the powers themselves, for the exponent
// of every finite double. Exact on every platform: 2^b has e + 1 decimal digits for b >= 0, and
// for b < 0 it is 5^-b / 10^-b, so e is the digit count of 5^-b less 1 less -b. The powers are
// decimal big integers, digits lowest first.
TEST(NumberToTextTest, FindsTheDecimalExponentOfEveryPowerOfTwo) {
  const auto multiply = [](std::vector<int>& digits, int factor) {
    int carry = 0;
    for (int& digit : digits) {
      const int product = digit * factor + carry;
      digit = product % 10;
      carry = product / 10;
    }
    for (; carry > 0; carry /= 10) digits.push_back(carry % 10);
  };
  std::vector<int> twos{1};
  for (int b = 0; b <= 1023; ++b) {
    EXPECT_EQ(detail::FloorLog10OfPowerOfTwo(b), static_cast<int>(twos.size()) - 1) << b;
    multiply(twos, 2);
  }
  std::vector<int> fives{5};
  for (int b = -1; b >= -1074; --b) {
    EXPECT_EQ(detail::FloorLog10OfPowerOfTwo(b), static_cast<int>(fives.size()) - 1 + b) << b;
    multiply(fives, 5);
  }
}

// The 15 digits of the correctly rounded 17-digit form of x rounded half away from zero, as
// WriteSeventeenDigitForm spells that form: the independent account of what the exact
// decomposition computes.
void FifteenDigitsBySeventeen(double x, std::uint64_t& digits, int& exponent) {
  char buffer[40];
  const char* end = WriteSeventeenDigitForm(buffer, sizeof buffer, x);
  std::uint64_t value = static_cast<std::uint64_t>(buffer[0] - '0');
  for (int i = 2; i < 16; ++i) value = value * 10 + static_cast<std::uint64_t>(buffer[i] - '0');
  if (buffer[16] >= '5') ++value;
  const char* e = std::find(static_cast<const char*>(buffer), end, 'e');
  exponent = std::atoi(e + 1);
  if (value == 1'000'000'000'000'000) {
    value /= 10;
    ++exponent;
  }
  digits = value;
}

// The exact decomposition works in 128-bit integers: natively where the compiler has them, in
// two 64-bit halves elsewhere (the 32-bit builds). Both give the digits of the 17-digit form,
// over the whole range and at the edges of each decimal exponent.
TEST(NumberToTextTest, DecomposesExactlyWithEitherWideArithmetic) {
  std::mt19937_64 random(20270102);
  std::vector<double> values;
  const double lowest = std::ldexp(1.0, -43);
  const double highest = std::ldexp(1.0, 117);
  std::uniform_real_distribution<double> exponents(-43.0, 117.0);
  for (int i = 0; i < 200'000; ++i) values.push_back(std::exp2(exponents(random)));
  for (int e = -13; e <= 35; ++e) {
    const double power = std::pow(10.0, e);
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0));
    values.push_back(std::nextafter(power, highest));
    values.push_back(4.5 * power);
    values.push_back(std::nextafter(4.5 * power, 0.0));
  }
  int decomposed = 0;
  for (const double x : values) {
    if (x < lowest || x >= highest) continue;
    std::uint64_t expectedDigits = 0;
    int expectedExponent = 0;
    FifteenDigitsBySeventeen(x, expectedDigits, expectedExponent);
    for (const bool portable : {false, true}) {
      std::uint64_t digits = 0;
      int exponent = 0;
      ASSERT_TRUE(detail::ExactFifteenDigits(x, portable, digits, exponent)) << x;
      if (digits != expectedDigits || exponent != expectedExponent) {
        FAIL() << std::hexfloat << x << (portable ? " portable: " : " native: ") << digits << "e"
               << exponent << ", expected " << expectedDigits << "e" << expectedExponent;
      }
    }
    ++decomposed;
  }
  EXPECT_GT(decomposed, 190'000);
}

// The two-halves arithmetic against the native 128-bit integer, where there is one: products,
// quotients and shifts of operands of every size.
TEST(PortableUInt128Test, AgreesWithTheNativeType) {
  // Cases whose results are known by hand, checked on every target.
  constexpr std::uint64_t all = ~std::uint64_t{0};
  const PortableUInt128 square = PortableUInt128(all) * PortableUInt128(all);  // 2^128 - 2^65 + 1
  EXPECT_EQ(square, PortableUInt128(all - 1, 1));
  const PortableUInt128 tenToTwenty = PortableUInt128(10'000'000'000) * PortableUInt128(10'000'000'000);
  EXPECT_EQ(tenToTwenty, PortableUInt128(5, 0x6BC7'5E2D'6310'0000));
  EXPECT_EQ(tenToTwenty / PortableUInt128(10'000'000'000), PortableUInt128(10'000'000'000));
  EXPECT_EQ(square / PortableUInt128(all), PortableUInt128(all));
  EXPECT_EQ(PortableUInt128(1) << 127 >> 127, PortableUInt128(1));
  EXPECT_EQ(PortableUInt128(3) << 64, PortableUInt128(3, 0));
  EXPECT_EQ(PortableUInt128(7) / PortableUInt128(8), PortableUInt128(0));
#if NUMBREL_HAS_NATIVE_UINT128
  std::mt19937_64 random(7);
  auto operand = [&random] {
    const int bits = static_cast<int>(random() % 129);
    NativeUInt128 value = (NativeUInt128{random()} << 64) | random();
    return bits == 0 ? NativeUInt128{0} : value >> (128 - bits);
  };
  auto portable = [](NativeUInt128 v) {
    return PortableUInt128(static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v));
  };
  auto same = [](PortableUInt128 p, NativeUInt128 n) {
    return p.High() == static_cast<std::uint64_t>(n >> 64) && p.Low() == static_cast<std::uint64_t>(n);
  };
  for (int i = 0; i < 100'000; ++i) {
    const NativeUInt128 a = operand();
    const NativeUInt128 b = operand();
    const int shift = static_cast<int>(random() % 128);
    ASSERT_TRUE(same(portable(a) * portable(b), a * b));
    ASSERT_TRUE(same(portable(a) << shift, a << shift));
    ASSERT_TRUE(same(portable(a) >> shift, a >> shift));
    ASSERT_EQ(portable(a) < portable(b), a < b);
    if (b != 0) {
      ASSERT_TRUE(same(portable(a) / portable(b), a / b));
    }
  }
#else
  GTEST_SKIP() << "this compiler has no native 128-bit integer to compare with";
#endif
}

// Underflow to zero counts as success, while overflow has its own status and still delivers the
// signed infinity. The words that NumberToText writes for infinity and NaN are not read back, and
// a full-width digit is no digit here.
TEST(TextToNumberTest, AcceptsOnlyTheNumberForm) {
  struct Case {
    const char16_t* Text;
    double Value;
    ConversionStatus Status;
  };
  const Case cases[] = {
      {u"3.14159265358979", 3.14159265358979, ConversionStatus::Ok},
      {u"  -2.5e3 ", -2500, ConversionStatus::Ok},
      {u"+.5", 0.5, ConversionStatus::Ok},
      {u"5.", 5, ConversionStatus::Ok},
      {u"1E-400", 0, ConversionStatus::Ok},
      {u"1e400", std::numeric_limits<double>::infinity(), ConversionStatus::Overflow},
      {u"-1e400", -std::numeric_limits<double>::infinity(), ConversionStatus::Overflow},
      {u"1.2.3", 0, ConversionStatus::Failure},
      {u".", 0, ConversionStatus::Failure},
      {u"1e", 0, ConversionStatus::Failure},
      {u"", 0, ConversionStatus::Failure},
      {u"Inf", 0, ConversionStatus::Failure},
      {u"NaN", 0, ConversionStatus::Failure},
      {u"1,5", 0, ConversionStatus::Failure},
      {u"\uFF11", 0, ConversionStatus::Failure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::u16string(c.Text).size());
    const Converted<double> converted = TextToNumber(c.Text);
    EXPECT_EQ(converted.Status, c.Status);
    // The 0 in the failure rows only fills the column; no value is expected of a failed
    // conversion.
    if (c.Status != ConversionStatus::Failure) {
      EXPECT_EQ(converted.Value, c.Value);
    }
    // An overflowing text still has the form of a number, so IsNumericText must accept it.
    EXPECT_EQ(IsNumericText(c.Text), c.Status != ConversionStatus::Failure);
  }
}

TEST(TextToNumberTest, ReadsTheNearestDouble) {
  EXPECT_EQ(common::BitCast<std::uint64_t>(TextToNumber(u"3.14159265358979").Value), 0x400921FB54442D11u);
  EXPECT_EQ(common::BitCast<std::uint64_t>(TextToNumber(u"2.71828182845905").Value), 0x4005BF0A8B145774u);
  EXPECT_EQ(common::BitCast<std::uint64_t>(TextToNumber(u"9.88131291682493E-14").Value), 0x3D3BD03C81406979u);
  EXPECT_EQ(common::BitCast<std::uint64_t>(TextToNumber(u"1.79769313486231E+308").Value), 0x7FEFFFFFFFFFFFE2u);
}

TEST(TextToNumberTest, AgreesWithTheCLibraryOnRandomDecimals) {
  std::mt19937 random(12345);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int digits = 1 + static_cast<int>(random() % 20);
    // The point may fall before the first digit, giving ".5", or after the last one, where the
    // loop does not reach it and the text is an integer.
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    // About a quarter of the texts get an exponent, from -20 to 19.
    if (random() % 4 == 0) text += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
    SCOPED_TRACE(text);
    const std::u16string wide(text.begin(), text.end());
    EXPECT_EQ(TextToNumber(wide).Value, std::strtod(text.c_str(), nullptr));
  }
}

// What TextToNumber refuses is cut back here to the part that reads: "2e+" loses its unfinished
// exponent and gives 2, and a text with no number in front gives 0. Overflow yields infinity.
TEST(LeadingNumberTest, ReadsTheLongestNumberPrefixAndNeverFails) {
  EXPECT_EQ(LeadingNumber(u"3."), 3);
  EXPECT_EQ(LeadingNumber(u""), 0);
  EXPECT_EQ(LeadingNumber(u"  -.5x"), -0.5);
  EXPECT_EQ(LeadingNumber(u"1e5e"), 1e5);
  EXPECT_EQ(LeadingNumber(u"2e+"), 2);
  EXPECT_EQ(LeadingNumber(u"abc"), 0);
  EXPECT_EQ(LeadingNumber(u"-Inf"), 0);
  EXPECT_EQ(LeadingNumber(u"1e999"), std::numeric_limits<double>::infinity());
}

// The range is judged after rounding. 2147483647.4 rounds down to the largest value and passes,
// while 2147483647.5 goes to the even 2147483648 and overflows. NaN is reported as overflow too.
TEST(ToInt32Test, RoundsHalfToEvenAndRefusesOutOfRange) {
  EXPECT_EQ(ToInt32(2.5).Value, 2);
  EXPECT_EQ(ToInt32(3.5).Value, 4);
  EXPECT_EQ(ToInt32(-2.5).Value, -2);
  EXPECT_EQ(ToInt32(-2147483648.0).Value, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(ToInt32(2147483647.4).Value, 2147483647);
  EXPECT_EQ(ToInt32(2147483647.5).Status, ConversionStatus::Overflow);
  EXPECT_EQ(ToInt32(-2147483648.6).Status, ConversionStatus::Overflow);
  EXPECT_EQ(ToInt32(std::nan("")).Status, ConversionStatus::Overflow);
}

// With 23 places the value comes back as it was. So do the two huge values: multiplied by 100 they
// would become infinite, and that must not show in the result.
TEST(RoundDecimalTest, RoundsHalfToEvenAndKeepsValuesItCannotScale) {
  EXPECT_EQ(RoundDecimal(2.5, 0), 2);
  EXPECT_EQ(RoundDecimal(3.5, 0), 4);
  EXPECT_EQ(RoundDecimal(4.666666666666667, 2), 4.67);
  EXPECT_EQ(RoundDecimal(3.14159, 2), 3.14);
  EXPECT_EQ(RoundDecimal(1.5, 23), 1.5);
  EXPECT_EQ(RoundDecimal(1.79769313486231E+308, 2), 1.79769313486231E+308);
  EXPECT_EQ(RoundDecimal(-1.79769313486231E+308, 2), -1.79769313486231E+308);
}

// Rounding directly must give the same double as writing the signed text and reading it again;
// TextToNumber accepts the space that stands in front of a positive number.
TEST(RoundToTextDigitsTest, MatchesTheTextRoundTrip) {
  const double values[] = {1.0 / 3, 0.1 + 0.2, std::sin(0.04), 123456789012345678.0, -2.5e-300,
                           1e-320, 4.0 / 3 * 1e200, 7};
  for (const double v : values) {
    SCOPED_TRACE(v);
    const Converted<double> rounded = RoundToTextDigits(v);
    EXPECT_EQ(rounded.Status, ConversionStatus::Ok);
    EXPECT_EQ(rounded.Value, TextToNumber(NumberToSignedText(v)).Value);
  }
  // Rounded to 15 digits the largest double becomes 1.79769313486232E+308, beyond what a double
  // holds, hence an overflow. Infinity has no digits to round and is a failure.
  EXPECT_EQ(RoundToTextDigits(1.7976931348623157e308).Status, ConversionStatus::Overflow);
  EXPECT_EQ(RoundToTextDigits(std::numeric_limits<double>::infinity()).Status, ConversionStatus::Failure);
}

// The two conversions under the number formatting and reading, whichever library serves them
// (the C library in the WebAssembly build): shortest and fixed-precision forms, and the range
// limits that reading reports.
TEST(FloatCharsTest, WritesScientificFormsShortestOrAtAPrecision) {
  struct Case {
    double Value;
    int Precision;
    const char* Text;
  };
  const Case cases[] = {
      {0.1, -1, "1e-01"},
      {1.0 / 3, -1, "3.333333333333333e-01"},
      {123456.0, -1, "1.23456e+05"},
      {5e-324, -1, "5e-324"},
      {1.7976931348623157e308, -1, "1.7976931348623157e+308"},
      {2.0, -1, "2e+00"},
      {0.1, 16, "1.0000000000000001e-01"},
      {1e23, 16, "9.9999999999999992e+22"},
      {5e-324, 16, "4.9406564584124654e-324"},
      {9.5, 0, "1e+01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    char buffer[40];
    const char* const end = detail::WriteScientific(buffer, buffer + sizeof buffer, c.Value, c.Precision);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(end - buffer)), c.Text);
  }
}

TEST(FloatCharsTest, ReadsTheNearestDoubleAndReportsTheRangeLimits) {
  struct Case {
    std::string Text;
    bool InRange;
    double Value;
  };
  const Case cases[] = {
      {"0.1", true, 0.1},
      {"1e23", true, 1e23},
      {"2.4703282292062328e-324", true, 5e-324},  // just above half the smallest subnormal
      {"2.4703282292062327e-324", false, 0},      // just below: rounds to zero
      {"1e-400", false, 0},
      {"0e-400", true, 0},
      {"0.000e999", true, 0},
      {"1.7976931348623158e308", true, 1.7976931348623157e308},
      {"1.7976931348623159e308", false, 0},
      {"1e309", false, 0},
      // Longer than any buffer on the stack, exactly halfway between 1 and the next double,
      // with a last digit that breaks the tie upwards.
      {"1.00000000000000011102230246251565404236316680908203125" + std::string(200, '0') + "1",
       true, 1.0000000000000002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 40));
    double value = -1;
    EXPECT_EQ(detail::ReadDecimal(c.Text.data(), c.Text.data() + c.Text.size(), value), c.InRange);
    if (c.InRange) {
      EXPECT_EQ(common::BitCast<std::uint64_t>(value), common::BitCast<std::uint64_t>(c.Value));
    }
  }
}

}  // namespace
}  // namespace numbrel
