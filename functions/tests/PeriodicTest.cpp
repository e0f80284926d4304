#include "functions/tests/FunctionTestSupport.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/BitCast.h"
#include "common/Unicode.h"
#include "engine/Conversions.h"
#include "engine/NumberFormatting.h"
#include "functions/Periodic.h"

namespace numbrel {
namespace {

class PeriodicTest : public FunctionTest {
 protected:
  // The result text of f at the value of the argument expression, computed with this
  // platform's own math library.
  std::string PlatformResult(const std::string& argument, double (*f)(double)) {
    Eval(argument);
    return ToUtf8(NumberToText(f(engine.NumericalResult())));
  }

  /// A line that no exact rule covers, so that its last digits are those of the platform's
  /// primitive: the engine must give what that primitive gives. The text stated is the GNU C
  /// library's; the Windows runtime's cos is less accurate near its zeros (under wine, cos(pi/2)
  /// agrees with it in six digits only), so elsewhere the expected text is computed.
  struct PrimitiveCase {
    std::string Line;
    std::string Argument;
    double (*Function)(double);
    std::string GlibcResult;
  };

  void ExpectPlatformResults(const std::vector<PrimitiveCase>& cases) {
    for (const PrimitiveCase& c : cases) {
      SCOPED_TRACE(c.Line);
      const std::string expected = PlatformResult(c.Argument, c.Function);
#if defined(__GLIBC__)
      EXPECT_EQ(expected, c.GlibcResult);
#endif
      EXPECT_EQ(Eval(c.Line), expected);
      EXPECT_EQ(engine.ErrorNumber(), -1);
    }
  }
};

double Cos(double x) { return std::cos(x); }
double Secant(double x) { return 1 / std::cos(x); }
double Cosecant(double x) { return 1 / std::sin(x); }

TEST_F(PeriodicTest, GivesExactValuesAtQuarterTurns) {
  // The sign of a pole follows the turn remainder: 3*pi/2 is 0.75 turns, which leaves -0.25 and
  // gives -Inf. For cot(6*pi) the 15-digit text falls just below three turns, so the remainder is
  // slightly negative.
  ExpectResults({
      {"sin(pi)", "0", -1},
      {"cos(pi/2)", "0", -1},
      {"tan(pi)", "0", -1},
      {"cot(pi/2)", "0", -1},
      {"sin(100000*PI)", "0", -1},
      {"sin(1000000000*pi)", "0", -1},
      {"tan(pi/2)", "Inf", -1},
      {"tan(5*pi/2)", "Inf", -1},
      {"tan(3*pi/2)", "-Inf", -1},
      {"tan(-pi/2)", "-Inf", -1},
      {"tan(5099*pi/2)", "-Inf", -1},
      {"cot(0)", "Inf", -1},
      {"cot(2*pi)", "Inf", -1},
      {"cot(4*pi)", "Inf", -1},
      {"cot(10002*pi)", "Inf", -1},
      {"cot(pi)", "-Inf", -1},
      {"cot(-pi)", "-Inf", -1},
      {"cot(6*pi)", "-Inf", -1},
      {"min(1,2,3,5.9,7,1,0,sin(pi)-1)", "-1", -1},
  });
}

// The tests look at the 15-digit text of the argument, within 1e-7 half turns.
TEST_F(PeriodicTest, AppliesTheToleranceToTheArgumentText) {
  ExpectResults({
      {"sin(0.0000001)", "0", -1},
      {"sin(3.1415926)", "0", -1},
      {"sin(0.0000002)", "1.99999999999999E-07", -1},
      {"cos(pi+0.0000001)", "-0.999999999999995", -1},  // no rule for cos at multiples of pi
      {"cos(pi/2+0.0000001)", "0", -1},
  });
  ExpectPlatformResults({{"cos(pi/2+0.000001)", "pi/2+0.000001", Cos, "-9.99999998302022E-07"}});
}

TEST_F(PeriodicTest, ComputesThePlainFunctionElsewhere) {
  // The last two rows are one expression, the second in full-width characters, and must agree.
  ExpectResults({
      {"sin(1)", "0.841470984807897", -1},
      {"cos(1)", "0.54030230586814", -1},
      {"tan(1)", "1.5574077246549", -1},
      {"cot(1)", "0.642092615934331", -1},
      {"cos(pi)", "-1", -1},
      {"2*3+5-sin(pi)+7/8-cOs(e)", "12.786733914787", -1},
      {"２*３＋5－ｓiｎ（ｐｉ）+7／8-cＯs(e)", "12.786733914787", -1},
  });
}

TEST_F(PeriodicTest, LeavesSecantAndCosecantWithoutAnExactRule) {
  ExpectPlatformResults({
      {"sec(pi/2)", "pi/2", Secant, "618986325617924"},
      {"csc(pi)", "pi", Cosecant, "309493162808962"},
  });
  ExpectResults({{"csc(0)", "Inf", -1}});
}

TEST_F(PeriodicTest, ReportsPolesAsTheLargestNumber) {
  Eval("tan(pi/2)");
  EXPECT_EQ(engine.NumericalResult(), InfValue);
  Eval("tan(-pi/2)");
  EXPECT_EQ(engine.NumericalResult(), -InfValue);
  // Rounding to two places must leave the pole value unchanged.
  engine.SetApproximateBit(2);
  EXPECT_EQ(Eval("cot(0)"), "Inf");
  EXPECT_EQ(engine.NumericalResult(), InfValue);
}

TEST_F(PeriodicTest, OverflowsWhenTheHalfTurnsLeaveThe32BitRange) {
  // 10000000000*pi is 2e10 half turns, above 2147483647, whereas the 2e9 of 1000000000*pi still
  // fit.
  ExpectResults({{"sin(10000000000*pi)", "Error", 6}, {"tan(1e300)", "Error", 6}});
  ExpectAssigned({{"a=cos(10000000000*pi)", "31415926535.8979", 6}});
}

// An infinite variable has the text "Inf", which is no number.
TEST_F(PeriodicTest, FailsOnAnArgumentThatIsNoNumber) {
  // The failing assignment still stores the infinity that the next two lines read.
  ExpectResults({{"b=1e308*10", "Error", 6}, {"sin(b)", "Error", 9}, {"cot(b)", "Error", 9}});
}

// The multiple tests by the letter of their rule: the argument's result text read back, its
// count of half turns q, the nearest whole number n (halves up); on a multiple when q is less
// than 1e-7 from n, and then the parity of n.
struct HalfTurns {
  bool OnMultiple = false;
  bool Even = false;
};

HalfTurns HalfTurnsOfText(double x) {
  const double a = TextToNumber(NumberToText(x)).Value;
  const double q = std::fabs(a / (Pi / 2));
  const double n = std::floor(q + 0.5);
  if (!(std::fabs(q - n) < 1e-7)) return {};
  return {true, std::fmod(n, 2) == 0};
}

// The functions decide most arguments from the argument itself, without its text: around the
// tolerance, at every size of the count of half turns that the quick way takes, they must give
// what the rule of the text gives.
TEST(PeriodicRuleTest, AgreesWithTheRuleOfTheTextAroundTheTolerance) {
  const double counts[] = {0, 1, 2, 3, 7, 100, 12345, 1e6, 33554432, 123456789, 500000001, 999999999, 1e9};
  std::vector<double> offsets;  // in half turns, beside the count
  for (int j = -40; j <= 40; ++j) {
    const double near = 1e-7 * (1 + j * 2.5e-7);
    offsets.push_back(near);
    offsets.push_back(-near);
    offsets.push_back(1e-7 + j * 1e-15);
    offsets.push_back(-1e-7 + j * 1e-14);
    offsets.push_back(j * 0.0125);
  }
  int onMultiple = 0;
  int offMultiple = 0;
  for (const double count : counts) {
    for (const double offset : offsets) {
      for (const double sign : {1.0, -1.0}) {
        const double x = sign * (count + offset) * (Pi / 2);
        const HalfTurns rule = HalfTurnsOfText(x);
        (rule.OnMultiple ? onMultiple : offMultiple) += 1;
        Trap sinTrap;
        Trap cosTrap;
        const double sine = QuasiExactSin(x, sinTrap);
        const double cosine = QuasiExactCos(x, cosTrap);
        SCOPED_TRACE(testing::Message() << std::hexfloat << x);
        ASSERT_FALSE(sinTrap.Failed());
        ASSERT_FALSE(cosTrap.Failed());
        ASSERT_EQ(common::BitCast<std::uint64_t>(sine),
                  common::BitCast<std::uint64_t>(rule.OnMultiple && rule.Even ? 0.0 : std::sin(x)));
        ASSERT_EQ(common::BitCast<std::uint64_t>(cosine),
                  common::BitCast<std::uint64_t>(rule.OnMultiple && !rule.Even ? 0.0 : std::cos(x)));
      }
    }
  }
  // Both sides of the tolerance are reached, or this shows little.
  EXPECT_GT(onMultiple, 500);
  EXPECT_GT(offMultiple, 500);
}

}  // namespace
}  // namespace numbrel
