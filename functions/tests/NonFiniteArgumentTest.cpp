// Every function applied to a NaN and to both infinities. The values come from variables that
// an overflowing assignment left infinite and a subtraction of two infinities left not-a-number;
// the expected rows are worked out by hand from each function's formula and domain checks:
// a domain check is a comparison that a NaN does not meet, so a NaN runs into the formula, and
// a step whose result is not finite is an overflow (code 6).

#include <array>
#include <string>
#include <vector>

#include "functions/tests/FunctionTestSupport.h"

namespace numbrel {
namespace {

/// The first code shown (-1: none) and the text of r afterwards. Without an error the line's
/// result is the same text.
struct Outcome {
  int Shown;
  std::string R;
};

/// A function and what r=f(v) gives for v NaN, +infinity and -infinity.
struct NonFiniteRow {
  std::string Function;
  Outcome Nan;
  Outcome PlusInfinity;
  Outcome MinusInfinity;
};

class NonFiniteArgumentTest : public FunctionTest {
 protected:
  void SetUp() override {
    Eval("p=1e308*10");
    Eval("m=-p");
    Eval("n=p-p");
    ASSERT_EQ(engine.GetVariableValue(std::string_view("p")), "Inf");
    ASSERT_EQ(engine.GetVariableValue(std::string_view("m")), "-Inf");
    ASSERT_EQ(engine.GetVariableValue(std::string_view("n")), "NaN");
  }

  // Evaluates r=<call>, after r=7 so that a missed assignment shows.
  void Expect(const std::string& call, const Outcome& outcome) {
    SCOPED_TRACE(call);
    Eval("r=7");
    recorder.ShownCodes.clear();
    const std::string result = Eval("r=" + call);
    EXPECT_EQ(result, outcome.Shown == -1 ? outcome.R : "Error");
    const std::vector<int> shown = outcome.Shown == -1 ? std::vector<int>{} : std::vector<int>{outcome.Shown};
    EXPECT_EQ(recorder.ShownCodes, shown);
    EXPECT_EQ(engine.GetVariableValue(std::string_view("r")), outcome.R);
  }

  void ExpectRows(const std::vector<NonFiniteRow>& rows) {
    for (const NonFiniteRow& row : rows) {
      Expect(row.Function + "(n)", row.Nan);
      Expect(row.Function + "(p)", row.PlusInfinity);
      Expect(row.Function + "(m)", row.MinusInfinity);
    }
  }
};

// What a trapped step or a refused argument leaves: the argument itself.
const Outcome NanKept6{6, "NaN"}, PlusKept6{6, "Inf"}, MinusKept6{6, "-Inf"};

TEST_F(NonFiniteArgumentTest, AppliesEachOneArgumentFunctionByItsTable) {
  ExpectRows({
      // NaN: floor(NaN) differs from NaN, so it is no integer; +inf reaches ToInt32.
      {"fac", {5, "0"}, PlusKept6, {5, "0"}},
      // The quasi-exact functions refuse an argument whose 15-digit text is no number.
      {"sin", {9, "NaN"}, {9, "Inf"}, {9, "-Inf"}},
      {"cos", {9, "NaN"}, {9, "Inf"}, {9, "-Inf"}},
      {"tan", {9, "NaN"}, {9, "Inf"}, {9, "-Inf"}},
      {"cot", {9, "NaN"}, {9, "Inf"}, {9, "-Inf"}},
      // No step of their own: a NaN result is refused by the entry, an infinity printed.
      {"int", NanKept6, {-1, "Inf"}, {-1, "-Inf"}},
      {"fix", NanKept6, {-1, "Inf"}, {-1, "-Inf"}},
      {"abs", NanKept6, {-1, "Inf"}, {-1, "Inf"}},
      {"sgn", {-1, "0"}, {-1, "1"}, {-1, "-1"}},
      {"not", NanKept6, PlusKept6, MinusKept6},
      // x <= 0 refuses only -inf; log(NaN) is NaN and log(+inf) is +inf, both overflows.
      {"ln", NanKept6, PlusKept6, {5, "-Inf"}},
      {"lg", NanKept6, PlusKept6, {5, "-Inf"}},
      {"exp", NanKept6, PlusKept6, {-1, "0"}},
      {"sqr", NanKept6, PlusKept6, {5, "-Inf"}},
      // cos and sin of an infinity are NaN.
      {"sec", NanKept6, PlusKept6, MinusKept6},
      {"csc", NanKept6, PlusKept6, MinusKept6},
      // exp(x) or exp(-x) is infinite at either infinity.
      {"sh", NanKept6, PlusKept6, MinusKept6},
      {"ch", NanKept6, PlusKept6, MinusKept6},
      {"th", NanKept6, PlusKept6, MinusKept6},
      // x*x, or x + 1 in "arth", is the first step and not finite.
      {"arsh", NanKept6, PlusKept6, MinusKept6},
      {"arch", NanKept6, PlusKept6, MinusKept6},
      {"arth", NanKept6, PlusKept6, MinusKept6},
      {"arcsec", NanKept6, PlusKept6, MinusKept6},
      {"arccsc", NanKept6, PlusKept6, MinusKept6},
      // |x| > 1 refuses the infinities; a NaN takes the formula of |x| < 1.
      {"arcsin", NanKept6, {5, "Inf"}, {5, "-Inf"}},
      {"arccos", NanKept6, {5, "Inf"}, {5, "-Inf"}},
      // atan(+-inf) is +-1.5707963267948966, the quarter turn of arccot.
      {"arctan", NanKept6, {-1, "1.5707963267949"}, {-1, "-1.5707963267949"}},
      {"arccot", NanKept6, {-1, "3.14159265358979"}, {-1, "0"}},
      {"angtorad", NanKept6, PlusKept6, MinusKept6},
      {"radtoang", NanKept6, PlusKept6, MinusKept6},
  });
}

// A NaN or +inf is neither below nor equal to 0, so it draws the next number, as rnd(1) does;
// -inf is below 0 and restarts the sequence at a seed of its own.
TEST_F(NonFiniteArgumentTest, DrawsRandomNumbersByTheSignTests) {
  CodeRecorder otherRecorder;
  EngineState other{&StandardFunctions(), &otherRecorder};
  for (const std::string variable : {"n", "p"}) {
    SCOPED_TRACE(variable);
    const std::string drawn = Eval("rnd(" + variable + ")");
    std::string next = "rnd(1)";
    EXPECT_EQ(drawn, other.GetExpressionValue(next));
    EXPECT_EQ(engine.ErrorNumber(), -1);
  }
  const std::string restarted = Eval("rnd(m)");
  Eval("rnd(1)");
  EXPECT_EQ(Eval("rnd(m)"), restarted);
  EXPECT_EQ(engine.ErrorNumber(), -1);
}

// An item of a list is read through its 15-digit text, which for a NaN or an infinity is no
// number: a plain failure, code 9, wherever the item stands. "iif" reads its items by their
// leading number, which is 0 for such a text.
TEST_F(NonFiniteArgumentTest, FailsOnListItemsThatAreNotFinite) {
  const std::array<std::string, 11> lists = {"round", "perm", "comb", "short", "mean", "cov",
                                             "std",   "prod", "sum",  "max",   "min"};
  const std::array<std::pair<std::string, std::string>, 3> values = {
      {{"n", "NaN"}, {"p", "Inf"}, {"m", "-Inf"}}};
  for (const std::string& function : lists) {
    for (const auto& [variable, text] : values) {
      Expect(function + "(" + variable + ")", {9, text});
      Expect(function + "(1," + variable + ")", {9, text});
    }
  }
  for (const auto& [variable, text] : values) {
    Expect("iif(" + variable + ",1,2)", {-1, "2"});
    Expect("iif(1," + variable + ",2)", {-1, "0"});
  }
}

}  // namespace
}  // namespace numbrel
