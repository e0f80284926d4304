#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/BitCast.h"
#include "functions/tests/FunctionTestSupport.h"

namespace numbrel {
namespace {

using ListFunctionsTest = FunctionTest;

TEST_F(ListFunctionsTest, AccumulatesTheItems) {
  ExpectResults({
      {"sum(1,2,3,5,9)", "20", -1},
      {"prod(1,2,3,5,9)", "270", -1},
      {"mean(1,2,3,5,9)", "4", -1},
      {"cov(1,2,3,5,9)", "40", -1},
      {"std(1,2,3,5,9)", "6.32455532033676", -1},
      {"mean(1,2)", "1.5", -1},
      {"sum(4)", "4", -1},
      {"prod(4)", "4", -1},
      {"mean(4)", "4", -1},
      {"max(4)", "4", -1},
      {"min(4)", "4", -1},
      {"cov(4)", "0", -1},
      {"std(4)", "0", -1},
      {"max(1,2,3,5.9,7,1,0,sin(pi)-1)", "7", -1},
      {"min(1,2,3,5.9,7,1,0,sin(pi)-1)", "-1", -1},
      {"max(1,-2)", "1", -1},
      {"max(1, (2))", "2", -1},
      {"average(2,4)", "3", -1},
      {"product(2,4)", "8", -1},
  });
}

// The items cross as 15-digit texts; each call sees the items of its own parentheses.
TEST_F(ListFunctionsTest, WorksOnFifteenDigitItems) {
  ExpectResults({
      {"sum(1/3,1/3,1/3)", "0.999999999999999", -1},
      {"1/3+1/3+1/3", "1", -1},
      {"prod(2.3e-3,9,sin(0.4e-1))", "8.27779217663328E-04", -1},
      {"prod(2.3e-3,9,sin(0.4e-1),100e-10)", "8.27779217663328E-12", -1},
      {"sum(1,2,3)", "6", -1},
      {"sum(1,prod(2,3))", "7", -1},
      {"1,2,3,5,8,9,1,0,sin(1),cos(2)*pi-1+prod(1,3,sum(8,9,-1))", "45.6926361554889", -1},
      {"sum(1,2,3,5,8,9,1,0,sin(1),cos(2)*pi-1+prod(1,3,sum(8,9,-1)))", "75.5341071402968", -1},
  });
  Eval("prod(2.3e-3,9,sin(0.4e-1))");
  // With the unrounded sine the product would end in 327.
  EXPECT_EQ(common::BitCast<std::uint64_t>(engine.NumericalResult()),
            common::BitCast<std::uint64_t>(0x1.b1fea5586acd6p-11));
}

TEST_F(ListFunctionsTest, CountsPermutationsAndCombinations) {
  ExpectResults({
      {"perm(5,3)", "60", -1},
      {"comb(5,3)", "10", -1},
      {"perm(5)", "120", -1},
      {"comb(5)", "1", -1},
      {"perm(5,0)", "1", -1},
      {"comb(170,85)", "9.14484184513156E+49", -1},
      {"permutation(4,2)", "12", -1},
      {"combination(4,2)", "6", -1},
      {"perm(3,5)", "Error", 5},
      {"perm(5.5,2)", "Error", 5},
      {"perm(5,-1)", "Error", 5},
      {"perm(0)", "Error", 5},
      {"comb(0)", "Error", 5},
      {"perm(171,1)", "Error", 6},
      {"comb(171,1)", "Error", 6},
  });
  // A count error takes k as 0; a domain error gives 0.
  ExpectAssigned({{"a=perm(5,3,1)", "1", 5}, {"a=comb(5,3,1)", "1", 5}, {"a=perm(3,5)", "0", 5}});
}

TEST_F(ListFunctionsTest, RoundsToDecimalPlacesTiesToEven) {
  ExpectResults({
      {"round(2.5)", "2", -1},
      {"round(3.5)", "4", -1},
      {"round(14/3,2)", "4.67", -1},
      {"round(round(14/3,2)*5,2)", "23.35", -1},
      // The range test takes the floor, the place count rounds half to even.
      {"round(2.567,2.7)", "2.567", -1},
      {"round(2.567,2.5)", "2.57", -1},
  });
  ExpectAssigned({{"a=round(1.5,23)", "0", 5}, {"a=round(1.5,-1)", "0", 5}, {"a=round(2.5,1,9)", "2", 5}});
}

TEST_F(ListFunctionsTest, CutsDecimalsWithoutRounding) {
  ExpectResults({
      {"short(pi,8)", "3.14159265", -1},
      {"short(2/3)", "0.66666", -1},
      {"short(2/3,3)", "0.666", -1},
      {"short(-2/3,3)", "-0.666", -1},
      {"short(pi,25)", "3.14159265358979", -1},
      {"short(0.5,0)", "0", -1},
      {"short(1e20,3)", "1E+20", -1},
      {"short(12,3)", "12", -1},
  });
  // A negative count is an error, and the cut still runs with it; three arguments end the call
  // with the value of the last one.
  ExpectAssigned({
      {"a=short(3.7,-1)", "3", 5},
      {"a=short(12.5,-1)", "12", 5},
      {"a=short(-2.5,-3)", "0", 5},
      {"a=short(1,2,3)", "3", 5},
  });
}

TEST_F(ListFunctionsTest, ChoosesWithIif) {
  ExpectResults({
      {"iif(5>3,1,10)", "1", -1},
      {"iif(5<3,1,10)", "10", -1},
      {"iif(0,2,3)", "3", -1},
  });
  ExpectAssigned({{"a=iif(1,2)", "0", 5}, {"a=iif(1,2,3,4)", "0", 5}});
  EXPECT_EQ(Eval("iif(1,a=2,b=3)"), "2");
  EXPECT_EQ(engine.GetVariableValue(std::string_view("a")), "2");
  EXPECT_EQ(engine.GetVariableValue(std::string_view("b")), "3");
}

// Returns count integers from first on whose exact square lies halfway between two adjacent
// doubles: a square of b > 53 bits falls between multiples of 2^(b-53), and is halfway when it
// leaves half of that over. Every n is below 2^32, so n * n is exact in 64 bits.
std::vector<std::uint64_t> HalfwaySquareRoots(std::uint64_t first, std::size_t count) {
  std::vector<std::uint64_t> roots;
  for (std::uint64_t n = first; roots.size() < count; ++n) {
    const std::uint64_t square = n * n;
    const auto bits = std::bit_width(square);
    if (bits <= 53) continue;
    const std::uint64_t spacing = std::uint64_t{1} << (bits - 53);
    if (square % spacing == spacing / 2) roots.push_back(n);
  }
  return roots;
}

// The deviations of (0, 2n) from their mean are -n and n, so cov is twice the square of n and
// std its root, each square taken as "^2" takes it. Where a square is halfway, "^" may round
// it away from the even neighbour that n * n gives; the ties must include such squares where the platform's pow does that.
TEST_F(ListFunctionsTest, SquaresDeviationsAsThePowerOperationDoes) {
  std::size_t roundedApart = 0;
  std::size_t platformApart = 0;
  const volatile double two = 2;
  for (const std::uint64_t first : {std::uint64_t{94906266}, std::uint64_t{500000000}, std::uint64_t{3000000000}}) {
    for (const std::uint64_t n : HalfwaySquareRoots(first, 40)) {
      SCOPED_TRACE(n);
      Eval(std::to_string(n) + "^2");
      const double square = engine.NumericalResult();
      const double x = static_cast<double>(n);
      const std::uint64_t halfSpacing = (std::uint64_t{1} << (std::bit_width(n * n) - 53)) / 2;
      ASSERT_TRUE(square == static_cast<double>(n * n - halfSpacing) ||
                  square == static_cast<double>(n * n + halfSpacing));
      if (square != x * x) ++roundedApart;
      if (std::pow(x, two) != x * x) ++platformApart;
      const std::string items = "(0," + std::to_string(2 * n) + ")";
      EXPECT_EQ(Eval("cov" + items), Eval("2*" + std::to_string(n) + "^2"));
      EXPECT_EQ(engine.NumericalResult(), 2 * square);
      Eval("std" + items);
      EXPECT_EQ(engine.NumericalResult(), std::sqrt(2 * square));
    }
  }
  // "^" is the platform's pow. The GNU C library's rounds some of these ties away from the even
  // neighbour, so there the ties must include such squares; the Windows runtime's pow rounds
  // them as the product does, and "^" must then do the same.
  EXPECT_EQ(roundedApart, platformApart);
#if defined(__GLIBC__)
  EXPECT_GT(roundedApart, 0u);
#endif
}

// 2^1023*(2-2^-50) is finite, but its 15-digit text lies beyond the double range.
TEST_F(ListFunctionsTest, TrapsOverflowingItemsAndResults) {
  ExpectResults({
      {"sum(2^1023*(2-2^-50))", "Error", 6},
      {"sum(1e308,1e308)", "Error", 6},
      {"mean(1e308,1e308)", "Error", 6},
      {"prod(1e200,1e200)", "Error", 6},
      {"cov(1e200,-1e200)", "Error", 6},
      {"std(1e200,-1e200)", "Error", 6},
  });
  ExpectAssigned({{"a=sum(1e308,1e308,2)", "2", 6}});
}

// An infinite variable's text "Inf" is no number: a trapped failure where an item is read as a
// number, 0 where it is read as a leading number.
TEST_F(ListFunctionsTest, FailsOnItemsThatAreNoNumbers) {
  Eval("b=1e308*10");
  ExpectResults({
      {"sum(b)", "Error", 9},
      {"max(1,b)", "Error", 9},
      {"round(b)", "Error", 9},
      {"short(b)", "Error", 9},
      {"iif(1,b,2)", "0", -1},
  });
}

// Only the first error of an evaluation shows a message box.
TEST_F(ListFunctionsTest, ReportsErrorsInTheOrderTheyArise) {
  Eval("b=1e308*10");
  recorder.ShownCodes.clear();
  // The failed first item ends the call before the count error could be raised.
  EXPECT_EQ(Eval("perm(b,2,3)"), "Error");
  EXPECT_EQ(engine.ErrorNumber(), 9);
  // The negative count is reported, then the cut to a negative length fails.
  EXPECT_EQ(Eval("a=short(-2.5,-4)"), "Error");
  EXPECT_EQ(engine.ErrorNumber(), 9);
  EXPECT_EQ(engine.GetVariableValue(std::string_view("a")), "-4");
  EXPECT_EQ(recorder.ShownCodes, (std::vector<int>{9, 5}));
}

TEST_F(ListFunctionsTest, RoundsListResults) {
  engine.SetApproximateBit(2);
  ExpectResults({{"sum(1.234,1)", "2.23", -1}, {"short(pi,4)", "3.14", -1}});
}

}  // namespace
}  // namespace numbrel
