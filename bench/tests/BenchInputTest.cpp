/*
 * Checks the generated benchmark input and the corpus readers. Generated lines are compared with
 * their expected text and run through a NumbrelRunner, so that both form and value are pinned. The
 * corpus tests write small files into a folder of their own and read them back through
 * ReadNumbrelCorpus and ReadMuparserCorpus.
 */
#include "bench/BenchInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/NumbrelRunner.h"

namespace numbrel::bench {
namespace {

TEST(ArithmeticLineTest, RepeatsThePatternToTheExactSizeAndEndsInANumber) {
  const std::string pattern = "1+2*3-4/5+";
  // The last character is '1' whatever the pattern holds there: 2 bytes give "11", and 10 bytes
  // end in "51" instead of "5+".
  for (std::size_t bytes : {1u, 2u, 8u, 9u, 10u, 11u, 1000u}) {
    SCOPED_TRACE(bytes);
    const auto line = ArithmeticLine<std::string>(bytes);
    ASSERT_EQ(line.size(), bytes);
    EXPECT_EQ(line.back(), '1');
    for (std::size_t i = 0; i + 1 < bytes; ++i) ASSERT_EQ(line[i], pattern[i % pattern.size()]);
  }
  EXPECT_EQ(ArithmeticLine<std::string>(12), "1+2*3-4/5+11");
  EXPECT_EQ(ArithmeticLine<std::u16string>(12), u"1+2*3-4/5+11");
}

TEST(ArithmeticLineTest, EvaluatesToTheSumOfItsRepeats) {
  NumbrelRunner runner;
  // Each "1+2*3-4/5+" adds 6.2; the 29th character ends the third repeat as "-4/1".
  EXPECT_EQ(runner.Evaluate(ArithmeticLine<std::u16string>(29)), u"15.4");
  // Five characters give "1+2*1", where the closing 1 takes the place of the 3.
  EXPECT_EQ(runner.Evaluate(ArithmeticLine<std::u16string>(5)), u"3");
  // After the variable head the same repeats follow; the new variable counts 0.
  EXPECT_EQ(ArithmeticLine<std::string>(14, VariableHead), "x+1+2*3-4/5+11");
  // The two characters of "x+" leave 29 for the repeats, hence the same 15.4 as above.
  EXPECT_EQ(runner.Evaluate(ArithmeticLine<std::u16string>(31, VariableHead)), u"15.4");
  EXPECT_EQ(runner.Engine().VariableCount(), 1u);
}

TEST(ArithmeticSheetTest, IsRepeatableAndUsesOnlyWhatBcReadsAlike) {
  const std::vector<std::string> lines = ArithmeticSheet(500);
  const std::vector<std::string> longer = ArithmeticSheet(600);
  // A shorter sheet must be the start of a longer one. This form of std::equal reads as many lines
  // from longer as lines holds, so longer must have at least that many.
  EXPECT_TRUE(std::equal(lines.begin(), lines.end(), longer.begin()));
  EXPECT_NE(ArithmeticSheet(20, 2), ArithmeticSheet(20, 1));
  for (const std::string& line : lines) {
    ASSERT_EQ(line.find_first_not_of("0123456789.+-*/()"), std::string::npos) << line;
    ASSERT_NE(line.front(), '-') << line;
  }
}

TEST(ArithmeticSheetTest, EvaluatesWithoutErrors) {
  NumbrelRunner runner;
  const std::vector<std::u16string> lines = ToUtf16Lines(ArithmeticSheet(2000));
  EXPECT_EQ(runner.EvaluateAll(lines), 0u);
}

TEST(AssignmentSheetTest, CreatesOneVariablePerLine) {
  const std::vector<std::string> lines = AssignmentSheet(250);
  ASSERT_EQ(lines.size(), 250u);
  EXPECT_EQ(lines[0], "v1=1");
  EXPECT_EQ(lines[249], "v250=250");
  NumbrelRunner runner;
  EXPECT_EQ(runner.EvaluateAll(ToUtf16Lines(lines)), 0u);
  // 250 lines leave 250 variables only when no name repeats.
  EXPECT_EQ(runner.Engine().VariableCount(), 250u);
  EXPECT_EQ(runner.Engine().GetVariableValue(u"v17"), u"17");
}

/// Each test has a folder of its own, since the tests may run side by side.
class CorpusFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    directory = ::testing::TempDir() + "numbrel_bench_" + test->name();
    std::filesystem::create_directories(directory);
  }
  void TearDown() override { std::filesystem::remove_all(directory); }
  void Write(std::string_view file, std::string_view text) {
    // Binary mode keeps each \r\n as written, and the temporary stream closes at the end of the
    // statement, so the text is in the file before a reader opens it.
    std::ofstream(directory + "/" + std::string(file), std::ios::binary) << text;
  }
  std::string directory;
};

TEST_F(CorpusFilesTest, SplitsTheLeadingAssignmentsFromTheExpressions) {
  Write(NumbrelCorpusFile, "x=1.5\r\ny_2=-2\nx+y_2\r\nz=1\nlg(x)<>y_2\n");
  const auto corpus = ReadNumbrelCorpus(directory);
  ASSERT_TRUE(corpus.has_value());
  EXPECT_EQ(corpus->AssignmentLines, (std::vector<std::string>{"x=1.5", "y_2=-2"}));
  ASSERT_EQ(corpus->Variables.size(), 2u);
  EXPECT_EQ(corpus->Variables[1].Name, "y_2");
  EXPECT_EQ(corpus->Variables[1].Value, -2.0);
  // z=1 counts as an expression because x+y_2 before it has ended the leading assignments.
  EXPECT_EQ(corpus->Expressions, (std::vector<std::string>{"x+y_2", "z=1", "lg(x)<>y_2"}));
  // 5 + 3 + 10 characters; the line ends, \r included, are not counted.
  EXPECT_EQ(corpus->ExpressionBytes, 18u);
}

TEST_F(CorpusFilesTest, TakesTheMuparserVariablesFromTheNumbrelCorpus) {
  EXPECT_FALSE(ReadMuparserCorpus(directory).has_value());
  Write(MuparserCorpusFile, "x+y\nlog10(x)!=y\n");
  // The muparser file alone is not enough, since the variables come from the numbrel file.
  EXPECT_FALSE(ReadMuparserCorpus(directory).has_value());
  Write(NumbrelCorpusFile, "x=1.5\ny=2\nx+y\nlg(x)<>y\n");
  const auto corpus = ReadMuparserCorpus(directory);
  ASSERT_TRUE(corpus.has_value());
  ASSERT_EQ(corpus->Variables.size(), 2u);
  EXPECT_EQ(corpus->Variables[0].Value, 1.5);
  EXPECT_TRUE(corpus->AssignmentLines.empty());
  EXPECT_EQ(corpus->Expressions, (std::vector<std::string>{"x+y", "log10(x)!=y"}));
}

}  // namespace
}  // namespace numbrel::bench
