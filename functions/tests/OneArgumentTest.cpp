#include <string>
#include <vector>

#include "common/BitCast.h"
#include "functions/tests/FunctionTestSupport.h"

namespace numbrel {
namespace {

using OneArgumentTest = FunctionTest;

TEST_F(OneArgumentTest, ComputesEachFunctionByItsFormula) {
  ExpectResults({
      {"fac(0)", "1", -1},
      {"fac(10)", "3628800", -1},
      {"fac(170)", "7.25741561530799E+306", -1},
      {"int(-2.5)", "-3", -1},
      {"int(2.5)", "2", -1},
      {"fix(-2.5)", "-2", -1},
      {"fix(2.7)", "2", -1},
      {"not(0)", "-1", -1},
      {"not(-1)", "0", -1},
      {"not(2.5)", "-3", -1},
      {"not(-2147483648)", "2147483647", -1},
      {"ln(2)", "0.693147180559945", -1},
      {"ln(e)", "1", -1},
      {"lg(1000)", "3", -1},
      {"lg(2)", "0.301029995663981", -1},
      {"exp(1)", "2.71828182845905", -1},
      {"exp(709)", "8.21840746155497E+307", -1},
      {"sqr(2)", "1.4142135623731", -1},
      {"sqr(0)", "0", -1},
      {"sec(1)", "1.85081571768093", -1},
      {"csc(1)", "1.18839510577812", -1},
      {"csc(0)", "Inf", -1},
      {"sgn(-0.5)", "-1", -1},
      {"sgn(0)", "0", -1},
      {"sgn(7)", "1", -1},
      {"abs(-2.5)", "2.5", -1},
      {"sh(1)", "1.1752011936438", -1},
      {"ch(1)", "1.54308063481524", -1},
      {"th(1)", "0.761594155955765", -1},
      {"arsh(1)", "0.881373587019543", -1},
      {"arsh(-1)", "-0.881373587019543", -1},
      {"arch(2)", "1.31695789692482", -1},
      {"arth(0.5)", "0.549306144334055", -1},
      {"arcsin(0.5)", "0.523598775598299", -1},
      {"arcsin(1)", "1.5707963267949", -1},
      {"arcsin(-1)", "-1.5707963267949", -1},
      {"arccos(0.5)", "1.0471975511966", -1},
      {"arccos(1)", "0", -1},
      {"arccos(-1)", "3.14159265358979", -1},
      {"arctan(1)", "0.785398163397448", -1},
      {"arccot(1)", "2.35619449019234", -1},
      {"arccot(-1)", "0.785398163397448", -1},
      {"arcsec(2)", "2.42786827464503", -1},
      {"arcsec(-2)", "-2.42786827464503", -1},
      {"arccsc(2)", "0.857071947850131", -1},
      {"arccsc(-2)", "-3.99866460143992", -1},
      {"angtorad(180)", "3.14159265358979", -1},
      {"radtoang(pi)", "180", -1},
      {"radtoang(arccos(cos(PI)))", "180", -1},
  });
}

TEST_F(OneArgumentTest, AcceptsAliasesAndAnyLetterCase) {
  ExpectResults({
      {"sqrt(4)+log(e)", "3", -1},
      {"HSIN(1)+HARCSIN(2)", "2.61883666882261", -1},
      {"Factorial(5)", "120", -1},
      {"tg(1)", "1.5574077246549", -1},
      {"ator(180)", "3.14159265358979", -1},
  });
}

TEST_F(OneArgumentTest, ReportsDomainErrorsAndTrappedFailures) {
  ExpectResults({
      {"fac(3.5)", "Error", 5},
      {"fac(-1)", "Error", 5},
      {"fac(171)", "Error", 6},
      {"fac(1e10)", "Error", 6},
      {"ln(0)", "Error", 5},
      {"ln(-1)", "Error", 5},
      {"lg(0)", "Error", 5},
      {"sqr(-1)", "Error", 5},
      {"arcsin(1.5)", "Error", 5},
      {"arccos(-2)", "Error", 5},
      {"arch(0.5)", "Error", 5},
      {"arcsec(0.5)", "Error", 5},
      {"arccsc(0.5)", "Error", 5},
      {"arth(-1)", "Error", 5},
      {"arth(2)", "Error", 5},
      {"arcsec(1)", "Error", 9},
      {"arcsec(-1)", "Error", 9},
      {"arccsc(1)", "Error", 9},
      {"arth(1)", "Error", 9},
      {"arch(-2)", "Error", 9},
      {"not(3000000000)", "Error", 6},
      {"exp(710)", "Error", 6},
      {"sh(710)", "Error", 6},
      {"ch(-710)", "Error", 6},
      {"th(710)", "Error", 6},
      {"arsh(1e200)", "Error", 6},
      {"angtorad(1e308)", "Error", 6},
      {"radtoang(1e307)", "Error", 6},
      {"csc(1e-310)", "Error", 6},
  });
}

// A step whose result is not a number (the cosine of an infinity) is an overflow, as infinity
// minus infinity is for "-". The code checked is the one the call reports, which the message
// box shows; the infinite value the call leaves then raises code 6 again as the result.
TEST_F(OneArgumentTest, ReportsAStepThatIsNoNumberAsAnOverflow) {
  Eval("a=1e308*10");
  Eval("n=a-a");
  struct Row {
    std::string Line;
    int Shown;
  };
  const Row rows[] = {
      {"sec(a)", 6},
      {"csc(a)", 6},
      {"sec(n)", 6},
      {"csc(n)", 6},
      {"sqr(n)", 6},
      {"ln(a)", 6},
      // The logarithm refuses 0 and negative numbers; a NaN is neither, and its logarithm is
      // a NaN.
      {"ln(n)", 6},
      // The quasi-exact functions refuse an argument whose text is no number.
      {"sin(a)", 9},
      {"cot(a)", 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Line);
    recorder.ShownCodes.clear();
    EXPECT_EQ(Eval(row.Line), "Error");
    EXPECT_EQ(recorder.ShownCodes, std::vector<int>{row.Shown});
  }
}

// A domain error keeps the argument ("fac" gives 0); a trapped failure leaves the value exactly
// as it came in.
TEST_F(OneArgumentTest, LeavesTheStatedValueAfterAnError) {
  ExpectAssigned({
      {"a=fac(3.5)", "0", 5},
      {"a=ln(-3)", "-3", 5},
      {"a=sqr(-4)", "-4", 5},
      {"a=arth(-1)", "-1", 5},
      {"a=exp(710)", "710", 6},
      {"a=arth(1)", "1", 9},
      {"a=arch(-2)", "-2", 9},
  });
}

TEST_F(OneArgumentTest, IgnoresAnArgumentListOfSeveralItems) {
  ExpectResults({
      {"sin(1,2)", "2", -1},
      {"fac(5,3)", "3", -1},
      {"ln(1,0)", "0", -1},
  });
}

TEST_F(OneArgumentTest, RoundsResultsButNotTrappedValues) {
  Eval("b=-3.14159");
  engine.SetApproximateBit(2);
  ExpectResults({{"sin(1)", "0.84", -1}, {"sin(1,2)", "2", -1}});
  // After a domain error the kept argument still passes the rounding step.
  ExpectAssigned({{"a=fac(3.5)", "0", 5}, {"a=ln(b)", "-3.14", 5}});
  engine.SetApproximateBit(0);
  ExpectAssigned({{"a=sh(710.4)", "710.4", 6}});
  for (const std::int32_t off : {-1, 23}) {
    engine.SetApproximateBit(off);
    ExpectResults({{"sin(1)", "0.841470984807897", -1}});
  }
}

// Where the formula fixes every step, the numeric result is fixed to the last bit.
TEST_F(OneArgumentTest, GivesBitExactResults) {
  struct BitCase {
    std::string Line;
    double Value;
  };
  const std::vector<BitCase> cases = {
      {"fac(170)", 0x1.4ab7864418635p+1019},  // r := i * r, not the rounded 170!
      {"lg(1000)", 2.9999999999999996},
      {"arccot(1)", 2.356194490192345},
      {"arcsin(1)", 1.570796326794895},  // the language's pi / 2, not 2 * atan(1)
      {"arccos(0)", 1.5707963267948966},  // 2 * atan(1), not the language's pi / 2
  };
  for (const BitCase& c : cases) {
    SCOPED_TRACE(c.Line);
    Eval(c.Line);
    EXPECT_EQ(common::BitCast<std::uint64_t>(engine.NumericalResult()),
              common::BitCast<std::uint64_t>(c.Value));
  }
}

}  // namespace
}  // namespace numbrel
