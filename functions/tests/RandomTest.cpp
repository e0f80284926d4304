/*
 * Checks the random numbers behind rnd expressions through the engine's text entry, not through
 * the generator itself. Draw feeds lines to one engine in order and collects the numeric result
 * after each, and the tests compare those numbers between engines or between places in one list. A
 * draw can move the engine's sequence on, so the order of the lines is part of what is tested.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "functions/tests/FunctionTestSupport.h"

namespace numbrel {
namespace {

std::vector<double> Draw(EngineState& engine, const std::vector<std::string>& lines) {
  std::vector<double> numbers;
  // Each line is copied because the engine may change the text it is handed.
  for (std::string line : lines) {
    EXPECT_NE(engine.GetExpressionValue(line), "Error") << line;
    numbers.push_back(engine.NumericalResult());
  }
  return numbers;
}

TEST(RandomTest, StartsEveryNewEngineWithTheSameSequence) {
  const std::vector<std::string> lines(6, "rnd(1)");
  EngineState first(&StandardFunctions());
  const std::vector<double> numbers = Draw(first, lines);
  EngineState second(&StandardFunctions());
  EXPECT_EQ(Draw(second, lines), numbers);
  EXPECT_NE(numbers[0], numbers[1]);
}

// Draws in one engine do not move another engine's sequence on.
TEST(RandomTest, KeepsOneGeneratorPerEngine) {
  EngineState first(&StandardFunctions());
  EngineState second(&StandardFunctions());
  Draw(first, {"rnd(1)", "rnd(1)"});
  Draw(second, {"rnd(1)", "rnd(1)", "rnd(1)", "rnd(-7)"});
  EngineState fresh(&StandardFunctions());
  // first has drawn twice, so its next number must be the third of a fresh engine, index 2.
  EXPECT_EQ(Draw(first, {"rnd(1)"})[0], Draw(fresh, {"rnd(1)", "rnd(1)", "rnd(1)"})[2]);
}

TEST(RandomTest, RestartsFromTheSeedOfANegativeArgument) {
  EngineState engine(&StandardFunctions());
  const std::vector<double> numbers =
      Draw(engine, {"rnd(-1)", "rnd(1)", "rnd(-1)", "rnd(1)", "rnd(-2)"});
  EXPECT_EQ(numbers[0], numbers[2]);
  EXPECT_EQ(numbers[1], numbers[3]);
  EXPECT_NE(numbers[0], numbers[1]);
  EXPECT_NE(numbers[0], numbers[4]);
  EngineState other(&StandardFunctions());
  // rnd(5) comes first to show that the reseeded number does not depend on earlier draws.
  EXPECT_EQ(Draw(other, {"rnd(5)", "rnd(-1)"})[1], numbers[0]);
}

TEST(RandomTest, RepeatsTheLastNumberForZero) {
  EngineState engine(&StandardFunctions());
  // Before any number has been produced, rnd(0) gives 0.
  const std::vector<double> numbers = Draw(engine, {"rnd(0)", "rnd(1)", "rnd(0)", "rnd(0)", "rnd(2)"});
  EXPECT_EQ(numbers[0], 0);
  EXPECT_EQ(numbers[2], numbers[1]);
  EXPECT_EQ(numbers[3], numbers[1]);
  EXPECT_NE(numbers[4], numbers[1]);
}

TEST(RandomTest, ProducesNumbersFromZeroToBelowOne) {
  EngineState engine(&StandardFunctions());
  double low = 1;
  double high = 0;
  for (int i = 1; i <= 2000; ++i) {
    // Odd i reseeds and even i takes the number after that seed: rnd(-1), rnd(1), rnd(-3), rnd(1),
    // so 1000 seeds give two numbers each.
    std::string line = i % 2 == 0 ? "rnd(1)" : "rnd(-" + std::to_string(i) + ")";
    engine.GetExpressionValue(line);
    const double r = engine.NumericalResult();
    ASSERT_GE(r, 0) << line;
    ASSERT_LT(r, 1) << line;
    low = std::min(low, r);
    high = std::max(high, r);
  }
  // 2000 draws that did not spread over the interval would point at a broken generator.
  EXPECT_LT(low, 0.01);
  EXPECT_GT(high, 0.99);
}

}  // namespace
}  // namespace numbrel
