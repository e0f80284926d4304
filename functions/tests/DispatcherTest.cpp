#include "functions/tests/FunctionTestSupport.h"

namespace numbrel {
namespace {

using DispatcherTest = FunctionTest;

// A function name without "(" still calls the function, with whatever list the last comma
// expression left: none at all in a new engine, which is a failure.
TEST_F(DispatcherTest, FailsWhenNoArgumentListExistsYet) {
  EXPECT_EQ(Eval("sin+1"), "Error");
  EXPECT_EQ(engine.ErrorNumber(), 9);
  EXPECT_EQ(recorder.ShownCodes, (std::vector<int>{0}));
  EXPECT_EQ(Eval("a=sqr+4"), "Error");
  EXPECT_EQ(engine.ErrorNumber(), 0);
  EXPECT_EQ(engine.GetVariableValue(std::string_view("a")), "4");
}

TEST_F(DispatcherTest, EvaluatesTheLanguageExamplesThatCallFunctions) {
  ExpectResults({
      {"5+(-1*(-(-(-2/3))-6+8^2)%3)\\7*100*cos(3)", "5", -1},
      {"(2)cos(0)", "1", -1},
      {"(1)sin(2)", "0.909297426825682", -1},
      {"exp(1)+2e-3", "2.72028182845904", -1},
      {"SIN(0)+Cos(0)", "1", -1},
      {"sin (0)", "0", -1},
      {"d=a-cis*6*h sin(pi/2+1)", "Error", 0},
      {"sin(", "Error", 1},
  });
}

TEST_F(DispatcherTest, RoundsEveryFunctionResult) {
  engine.SetApproximateBit(3);
  ExpectResults({
      {"sin(1)", "0.841", -1},
      {"sum(0.12345)", "0.123", -1},
      {"sin(1,2.34567)", "2.346", -1},
      {"csc(0)", "Inf", -1},
  });
}

}  // namespace
}  // namespace numbrel
