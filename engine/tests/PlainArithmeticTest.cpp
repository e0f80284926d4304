#include "engine/PlainArithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/Unicode.h"
#include "engine/EngineState.h"

namespace numbrel {
namespace {

TEST(PlainArithmeticTest, TakesWellFormedLinesAndLeavesTheRest) {
  struct Row {
    std::u16string_view Text;
    bool Taken;
    double Value;
  };
  const Row rows[] = {
      {u"-2^2", true, -4},           // the leading sign follows an implied "0"
      {u"2*-3^2", true, 18},         // a sign inside binds before "^"
      {u"2^3^2", true, 64},          // "^" associates to the left
      {u"-(-(2)+1)^2", true, -1},    // "0-(0-2+1)^2"
      {u"  ( 1 + 2 ) * 3 ", true, 9},
      {u"(+-3)", true, -3},
      {u"5.", true, 5},
      {u".5*4", true, 2},
      {u"1234567890123456789", true, 1234567890123456789.0},
      {u"1/0", false, 0},            // code 5 is the full path's to raise
      {u"0^-1", false, 0},
      {u"(-8)^0.5", false, 0},
      {u"1e308*10", false, 0},       // a letter
      {u"9^999", false, 0},          // beyond the range
      {u"2(3)", false, 0},
      {u"(1)(2)", false, 0},
      {u"(1)2", false, 0},
      {u"1 2", false, 0},
      {u"1..2", false, 0},
      {u"1.2.3", false, 0},
      {u".", false, 0},
      {u"(1", false, 0},
      {u"1)", false, 0},
      {u"()", false, 0},
      {u"1+", false, 0},
      {u"*2", false, 0},
      {u"1\t+2", false, 0},
      {u"1,2", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.Text));
    double value = -123;
    EXPECT_EQ(TryEvaluatePlainArithmetic(row.Text, -1, value), row.Taken);
    EXPECT_EQ(value, row.Taken ? row.Value : -123);
  }
}

TEST(PlainArithmeticTest, RoundsEveryOperatorsResultWhenRoundingIsOn) {
  double value = 0;
  ASSERT_TRUE(TryEvaluatePlainArithmetic(u"1/3*3", 2, value));
  EXPECT_EQ(value, 0.99);  // 1/3 became 0.33 before the product
  ASSERT_TRUE(TryEvaluatePlainArithmetic(u"-1/3", 1, value));
  EXPECT_EQ(value, -0.3);  // the implied "0-" is an operator too
}

TEST(PlainArithmeticTest, DeepGroupsAndLongLinesStayExact) {
  std::u16string deep(64, u'(');
  deep += u"2";
  deep += std::u16string(64, u')');
  double value = 0;
  EXPECT_TRUE(TryEvaluatePlainArithmetic(deep, -1, value));
  EXPECT_EQ(value, 2);
  // Deeper lines go to the full path, which owns the nesting limit.
  EXPECT_FALSE(TryEvaluatePlainArithmetic(u"(" + deep + u")", -1, value));
  std::u16string longLine = u"1";
  for (int i = 0; i < 100000; ++i) longLine += u"+1*2^1";
  ASSERT_TRUE(TryEvaluatePlainArithmetic(longLine, -1, value));
  EXPECT_EQ(value, 200001);
}

// Through the engine: errors still come from the full path, and the listing follows the table.
TEST(PlainArithmeticTest, TheEngineKeepsItsStateAroundTheLane) {
  EngineState engine;
  std::u16string line = u"a=2";
  engine.GetExpressionValue(line);
  engine.ClearVarList();
  line = u"1+1";
  EXPECT_EQ(engine.GetExpressionValue(line), u"2");
  EXPECT_EQ(engine.VarsList(), u"");  // rebuilt after the evaluation
  EXPECT_EQ(engine.NumericalResult(), 2);
  line = u"1/0";
  EXPECT_EQ(engine.GetExpressionValue(line), u"Error");
  EXPECT_EQ(engine.ErrorNumber(), 5);
  line = u"1-1.00000000000001";
  EXPECT_EQ(engine.GetExpressionValue(line), u"0");
  EXPECT_FALSE(engine.ErrorCaptured());
}

}  // namespace
}  // namespace numbrel
