/*
 * Feeds lines of the expression language to an engine and checks the text, number, error state,
 * variables and listing they leave behind. An evaluation has several outputs: the returned text,
 * the caller's line rewritten in place, the last error number, and message boxes caught by the
 * presenter. Variables outlive a line, so within a test the order of evaluations matters: later
 * cases read what earlier ones assigned. The closing tests run the UTF-8 and by-value entry
 * points, comparing the UTF-16 by-value form with a second engine.
 */
#include "engine/EngineState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/BitCast.h"
#include "common/Unicode.h"

namespace numbrel {
namespace {

// Copies both views into owned strings, so a test can still read the messages after the evaluation
// that raised them has returned.
class RecordingPresenter : public MessagePresenter {
 public:
  struct Message {
    std::u16string Caption;
    std::u16string Text;
  };
  void ShowMessage(std::u16string_view caption, std::u16string_view text) override {
    Messages.push_back({std::u16string(caption), std::u16string(text)});
  }
  std::vector<Message> Messages;
};

// Comparing in UTF-8 lets a failed check print readable text instead of a list of UTF-16 code
// units.
std::string Narrow(const std::u16string& text) { return ToUtf8(text); }

// GoogleTest builds a new fixture for each test, so variables, rounding and caption settings do
// not leak from one test into the next.
class EngineTest : public ::testing::Test {
 protected:
  // Takes the line by value because the engine rewrites the string it is given; the parameter
  // absorbs that, so literals can be passed.
  std::u16string Eval(std::u16string line) { return engine.GetExpressionValue(line); }

  // Declared before the engine, which receives its address: members are destroyed in reverse
  // order, so the presenter outlives the engine.
  RecordingPresenter presenter;
  EngineState engine{nullptr, &presenter};
};

struct ResultCase {
  std::u16string Line;
  std::u16string Result;
  int ErrorNumber;  // -1: no error
};

// Runs the cases in order on the one engine, so an assignment in one row is visible to the rows
// after it.
void ExpectResults(EngineState& engine, const std::vector<ResultCase>& cases) {
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(Narrow(c.Line));
    // The cases are const and the by-reference form writes to its argument, so it works on a copy.
    std::u16string line = c.Line;
    EXPECT_EQ(Narrow(engine.GetExpressionValue(line)), Narrow(c.Result));
    EXPECT_EQ(engine.ErrorNumber(), c.ErrorNumber);
    EXPECT_EQ(engine.ErrorCaptured(), c.ErrorNumber != -1);
  }
}

// Powers group from the left: 2^3^2 is 8^2 = 64. A minus after an operator belongs to its number,
// so 2*-3^2 is 2*9 = 18, while a leading one applies last and -3^2 is -9. Integer operators round
// halves to even first: 7.5\2 becomes 8\2 = 4 and 6.5\2 becomes 6\2 = 3. True is -1, and 5~3 is
// the complement of 5 xor 3, that is -7.
TEST_F(EngineTest, EvaluatesOperatorsWithTheirPrecedence) {
  ExpectResults(engine, {
      {u"1,2,3", u"3", -1},
      {u"1>=-2 AND FALSE", u"0", -1},
      {u"2^-3^-4^5", u"1.15292150460685E+18", -1},
      {u"2^3^2", u"64", -1},
      {u"2^-3^-4", u"4096", -1},
      {u"---+---+++-+++3+(---(+------23))", u"-26", -1},
      {u"2*-3^2", u"18", -1},
      {u"-3^2", u"-9", -1},
      {u"5--2", u"7", -1},
      {u"7%-3", u"1", -1},
      {u"-7%3", u"-1", -1},
      {u"-7\\2", u"-3", -1},
      {u"7.5\\2", u"4", -1},
      {u"6.5\\2", u"3", -1},
      {u"7 div 2", u"3", -1},
      {u"5 mod 3", u"2", -1},
      {u"0^0", u"1", -1},
      {u"2.5&3", u"2", -1},
      {u"5|2", u"7", -1},
      {u"5!3", u"6", -1},
      {u"5~3", u"-7", -1},
      {u"-1 or 0", u"-1", -1},
      {u"1/3+1/3+1/3", u"1", -1},
      {u"1<2", u"-1", -1},
      {u"1<>1", u"0", -1},
      {u"2.3e-3", u"0.0023", -1},
      {u"-(2)", u"-2", -1},
      {u"1e-14", u"0", -1},
      {u"1e-13", u"0.0000000000001", -1},
      {u"10^308*10", u"Error", 6},
  });
}

// A divisor that is exactly zero gives 5, but one that only rounds to zero, as in 5\0.4 or 5%0.5,
// gives 9. Integer operands and quotients must fit 32 signed bits: 3000000000 does not, nor does
// -2147483648 divided by -1, so both give 6.
TEST_F(EngineTest, ReportsOperatorFailuresWithTheirCodes) {
  ExpectResults(engine, {
      {u"5/0", u"Error", 5},
      {u"5\\0", u"Error", 5},
      {u"5%0", u"Error", 5},
      {u"5\\0.4", u"Error", 9},
      {u"5%0.5", u"Error", 9},
      {u"10^400", u"Error", 6},
      {u"(-8)^(1/3)", u"Error", 9},
      {u"0^-1", u"Error", 9},
      {u"3000000000&1", u"Error", 6},
      {u"(0-2147483648)\\(0-1)", u"Error", 6},
      {u"3=4", u"Error", 0},
      {u"sin=4", u"Error", 0},
      {u"()", u"Error", 0},
      {u"(1", u"Error", 1},
      {u"$5", u"Error", 8},
      {u"1+$", u"Error", 8},
      {u"\t", u"Error", 2},
      {u"1x=9.5", u"Error", 4},
      {u"pi=3", u"Error", 7},
      {u"1)+(2", u"Error", 0},
      {u"1+\r2", u"Error", 0},
  });
  // After a failed line the number reads 0, so a caller has to look at the error state to tell
  // this from a real zero.
  EXPECT_EQ(engine.NumericalResult(), 0);
}

// Reading an unknown name creates it with the value 0, which is how f enters the listing through a
// comparison alone.
TEST_F(EngineTest, AssignsVariablesAndListsThem) {
  ExpectResults(engine, {
      {u"y1=1,y2=3,y3=5", u"5", -1},
      {u"x=3,5,x==7", u"0", -1},
      {u"(f==1),3,5", u"5", -1},
      {u"a=5", u"5", -1},
      {u"cis=-1", u"-1", -1},
      {u"h=0.5", u"0.5", -1},
      {u"X=2", u"2", -1},
  });
  // Assignment ignores case, so X=2 replaced the 3 stored in x. The lookup trims blanks but does
  // not fold case, so asking for X finds nothing and returns the empty text.
  EXPECT_EQ(engine.GetVariableValue(u"x"), u"2");
  EXPECT_EQ(engine.GetVariableValue(u" x "), u"2");
  EXPECT_EQ(engine.GetVariableValue(u"X"), u"");
  EXPECT_EQ(engine.GetVariableValue(u"f"), u"0");
  EXPECT_EQ(engine.GetVariableValue(u"{a}"), u"");
  EXPECT_EQ(engine.GetVariableValue(u"nothing"), u"");
  // Names stand in the order they were first created; x keeps its place after being reassigned. A
  // value that is not negative has a blank where the minus would stand, and 0.5 is listed as .5
  // although its result text is 0.5.
  EXPECT_EQ(engine.VarsList(),
            u"y1\t=\t 1\r\ny2\t=\t 3\r\ny3\t=\t 5\r\nx\t=\t 2\r\nf\t=\t 0\r\n"
            u"a\t=\t 5\r\ncis\t=\t-1\r\nh\t=\t .5\r\n");
}

TEST_F(EngineTest, KeepsAssignmentsMadeBeforeAndAfterAnError) {
  ExpectResults(engine, {
      {u"x=5+", u"Error", 0},
      {u"z=1/0+y", u"Error", 5},
      {u"a=b=3", u"Error", 0},
  });
  // The missing operand is reported, yet the 5 already read is still assigned.
  EXPECT_EQ(engine.GetVariableValue(u"x"), u"5");
  EXPECT_EQ(engine.GetVariableValue(u"z"), u"1");  // 1/0 leaves 1, then 1 + y is assigned
  EXPECT_EQ(engine.GetVariableValue(u"y"), u"0");
  // A chained assignment is refused, but both names have been created by then and stay at 0.
  EXPECT_EQ(engine.GetVariableValue(u"a"), u"0");
  EXPECT_EQ(engine.GetVariableValue(u"b"), u"0");
  EXPECT_EQ(engine.VarsList(), u"x\t=\t 5\r\nz\t=\t 1\r\ny\t=\t 0\r\na\t=\t 0\r\nb\t=\t 0\r\n");
}

// A line of spaces raises error 2 but returns the empty text, not the error text, and leaves the
// previous number, 7, in place.
TEST_F(EngineTest, RefusesABlankLineAndKeepsTheState) {
  Eval(u"a=7");
  const std::u16string listing = engine.VarsList();
  std::u16string line = u"   ";
  EXPECT_EQ(engine.GetExpressionValue(line), u"");
  EXPECT_TRUE(engine.ErrorCaptured());
  EXPECT_EQ(engine.ErrorNumber(), 2);
  EXPECT_EQ(engine.NumericalResult(), 7);
  EXPECT_EQ(engine.VarsList(), listing);
}

TEST_F(EngineTest, KeepsTheListingWhenTheLineFailsBeforeEvaluation) {
  Eval(u"a=1");
  const std::u16string listing = engine.VarsList();
  for (const std::u16string line : {u"1x=9.5", u"b=(1", u"pi=3", u"\t", u"'note"}) {
    SCOPED_TRACE(ToUtf8(line));
    Eval(line);
    EXPECT_EQ(engine.VarsList(), listing);
    EXPECT_EQ(engine.GetVariableValue(u"b"), u"");  // names of a refused line are never created
  }
  // Unlike a blank line, these lines do not keep the earlier number: the 1 from a=1 is gone.
  EXPECT_EQ(engine.NumericalResult(), 0);
}

// A line that is only a comment keeps its text. Otherwise the caller's string is cut at the
// apostrophe, with the blank before it kept, and full-width characters are left in their ASCII
// form.
TEST_F(EngineTest, ReturnsANoteForACommentLineAndCutsTheComment) {
  std::u16string comment = u"'only a comment";
  EXPECT_EQ(engine.GetExpressionValue(comment), NoteLineResult);
  EXPECT_EQ(comment, u"'only a comment");
  EXPECT_FALSE(engine.ErrorCaptured());
  EXPECT_EQ(engine.NumericalResult(), 0);

  std::u16string line = u"a=5 '为变量赋值";
  EXPECT_EQ(engine.GetExpressionValue(line), u"5");
  EXPECT_EQ(line, u"a=5 ");
  EXPECT_EQ(engine.VarsList(), u"a\t=\t 5\r\n");

  std::u16string wide = u"１＋２";
  EXPECT_EQ(engine.GetExpressionValue(wide), u"3");
  EXPECT_EQ(wide, u"1+2");

  std::u16string typographic = u"ａ＝５　’注释";
  EXPECT_EQ(engine.GetExpressionValue(typographic), u"5");
  EXPECT_EQ(typographic, u"a=5 ");
}

// The division raises 5 and evaluation goes on until 3=4 raises 0. The box shows the first code,
// while ErrorNumber holds the last.
TEST_F(EngineTest, ShowsOnlyTheFirstErrorAndReportsTheLast) {
  EXPECT_EQ(Eval(u"1/0+3=4"), u"Error");
  ASSERT_EQ(presenter.Messages.size(), 1u);
  EXPECT_EQ(presenter.Messages[0].Caption, DefaultErrorWindowCaption);
  EXPECT_EQ(presenter.Messages[0].Text, u"错误号：5\r\n错误信息：函数自变量参数(或运算符的操作数)无效或错误!");
  EXPECT_EQ(engine.ErrorNumber(), 0);

  presenter.Messages.clear();
  engine.SetErrorWindowCaption(u"caption");
  EXPECT_EQ(Eval(u"pi=3"), u"Error");
  ASSERT_EQ(presenter.Messages.size(), 1u);
  EXPECT_EQ(presenter.Messages[0].Caption, u"caption");
  EXPECT_EQ(presenter.Messages[0].Text, u"错误号：7\r\n错误信息：不可对系统定义的常量赋值!");

  presenter.Messages.clear();
  EXPECT_EQ(Eval(u"2ex"), u"Error");  // the scientific step raises 5, the name check 4
  ASSERT_EQ(presenter.Messages.size(), 1u);
  EXPECT_EQ(presenter.Messages[0].Text.substr(0, 5), u"错误号：5");
  EXPECT_EQ(engine.ErrorNumber(), 4);

  presenter.Messages.clear();
  // Switching the boxes off silences the presenter only; the error number is still recorded.
  engine.SetErrorShowEnabled(false);
  EXPECT_EQ(Eval(u"1/0+3=4"), u"Error");
  EXPECT_TRUE(presenter.Messages.empty());
  EXPECT_EQ(engine.ErrorNumber(), 0);
}

// Rounding happens when an operator yields its result, so a lone 3.14159 keeps its digits while
// 3.14159+0 becomes 3.14. The comma counts as an operator here.
TEST_F(EngineTest, RoundsOperatorResultsToApproximateBitPlaces) {
  engine.SetApproximateBit(2);
  ExpectResults(engine, {
      {u"3.14159", u"3.14159", -1},
      {u"3.14159+0", u"3.14", -1},
      {u"1,3.14159", u"3.14", -1},
      {u"10/4", u"2.5", -1},
      {u"1/3<0.34", u"-1", -1},
      {u"x=10^308*10", u"Error", 6},
  });
  // With 23 or -1 places the digits of the sum come through unrounded.
  for (const int places : {23, -1}) {
    engine.SetApproximateBit(places);
    ExpectResults(engine, {{u"3.14159+0", u"3.14159", -1}});
  }
}

// The listing is a text kept from the last evaluation, not a live view: clearing removes the
// variables at once, but the old text stays until a line is really evaluated. A comment line does
// not refresh it.
TEST_F(EngineTest, ClearVarListKeepsTheListingUntilTheNextEvaluation) {
  EXPECT_EQ(engine.VarsList(), u"");
  EXPECT_EQ(engine.GetVariableValue(u"x"), u"");
  Eval(u"a=1");
  engine.ClearVarList();
  EXPECT_EQ(engine.GetVariableValue(u"a"), u"");
  EXPECT_EQ(engine.VarsList(), u"a\t=\t 1\r\n");
  Eval(u"'comment");
  EXPECT_EQ(engine.VarsList(), u"a\t=\t 1\r\n");
  Eval(u"b=2");
  EXPECT_EQ(engine.VarsList(), u"b\t=\t 2\r\n");
}

TEST_F(EngineTest, AcceptsBlanksAroundGroups) {
  ExpectResults(engine, {
      {u"1 + (2)", u"3", -1},
      {u"(1) + 2", u"3", -1},
      {u"x = (1)", u"1", -1},
      {u"2 ( 3)", u"Error", 0},
      {u"( )", u"Error", 0},
  });
}

// A depth of 2 around 5 gives ((5)). The depth must not be negative, since the cast would turn it
// into a huge length.
std::u16string Nested(int depth, std::u16string_view inner) {
  return std::u16string(static_cast<std::size_t>(depth), u'(') + std::u16string(inner) +
         std::u16string(static_cast<std::size_t>(depth), u')');
}

TEST_F(EngineTest, AbandonsTheEvaluationBeyondTheNestingLimit) {
  EXPECT_EQ(Eval(u"a=" + Nested(MaxGroupDepth, u"5")), u"5");
  EXPECT_EQ(Eval(u"b=7,a=" + Nested(MaxGroupDepth + 1, u"1/0")), u"Error");
  EXPECT_EQ(engine.ErrorNumber(), 6);
  EXPECT_EQ(engine.NumericalResult(), 0);
  EXPECT_EQ(engine.GetVariableValue(u"a"), u"5");  // nothing after the limit is assigned
  EXPECT_EQ(engine.GetVariableValue(u"b"), u"7");
  ASSERT_EQ(presenter.Messages.size(), 1u);
  // Code 6 in the first box shows that the innermost 1/0 was never evaluated, as it would have
  // raised 5 first.
  EXPECT_EQ(presenter.Messages[0].Text.substr(0, 5), u"错误号：6");
  EXPECT_EQ(Eval(Nested(200000, u"1")), u"Error");
  EXPECT_EQ(engine.ErrorNumber(), 6);
}

TEST_F(EngineTest, KeepsTheNumericResultFinite) {
  // Both products overflow to infinity and evaluation continues, so their difference is NaN, and
  // that is what x stores despite the error.
  EXPECT_EQ(Eval(u"x=10^308*10-10^308*10"), u"Error");
  EXPECT_EQ(engine.GetVariableValue(u"x"), u"NaN");
  EXPECT_EQ(Eval(u"1/0,x"), u"Error");
  EXPECT_EQ(engine.ErrorNumber(), 6);
  EXPECT_EQ(engine.NumericalResult(), 0);
  EXPECT_EQ(Eval(u"y=10^308*10"), u"Error");
  EXPECT_EQ(Eval(u"y"), u"Inf");
  EXPECT_FALSE(engine.ErrorCaptured());
  // The text says Inf, but the number handed out is finite: its exponent field, 0x7FE, is one
  // below the pattern that marks infinity. Comparing bits pins the exact value.
  EXPECT_EQ(common::BitCast<std::uint64_t>(engine.NumericalResult()), 0x7FEFFFFFFFFFFFE2u);
  EXPECT_EQ(Eval(u"z=-y"), u"-Inf");
  EXPECT_EQ(engine.NumericalResult(), -InfValue);
  EXPECT_EQ(engine.VarsList(), u"x\t=\t NaN\r\ny\t=\t Inf\r\nz\t=\t-Inf\r\n");
}

// The result text replaces whatever the caller's string held, longer or shorter.
TEST_F(EngineTest, WritesEachResultOverTheCallersText) {
  // One string serves all rows, so text left from an earlier row would show; the blank line, for
  // instance, has to empty it after 0.142857142857143.
  std::u16string result = u"left over from an earlier line";
  const std::u16string_view lines[][2] = {
      {u"1/3", u"0.333333333333333"}, {u"2", u"2"}, {u"1/0", u"Error"}, {u"' note", u"Numbrel Note Line"},
      {u"x=1/7", u"0.142857142857143"}, {u"   ", u""}, {u"1e-20", u"0"}};
  for (const auto& row : lines) {
    std::u16string line(row[0]);
    engine.GetExpressionValue(line, result);
    EXPECT_EQ(Narrow(result), Narrow(std::u16string(row[1])));
  }
}

// Full-width characters take three bytes in UTF-8, so the rewritten line is shorter than the
// original: 17 bytes become 4.
TEST_F(EngineTest, EvaluatesUtf8Lines) {
  std::string line = "ａ＝５ '注释";
  EXPECT_EQ(engine.GetExpressionValue(line), "5");
  EXPECT_EQ(line, "a=5 ");
  EXPECT_EQ(engine.GetVariableValue(std::string_view("a")), "5");
}

// A line passed by value gives what the by-reference form gives, state included, and leaves
// the caller's text alone.
TEST_F(EngineTest, EvaluatesALineGivenByValueAsTheReferenceFormDoes) {
  EngineState reference{nullptr, nullptr};
  engine.SetErrorShowEnabled(false);
  const std::u16string lines[] = {u"ｘ＝２＾１０ '注释", u"x/4", u"' note", u"   ", u"1/0", u"y=x+"};
  for (const std::u16string& line : lines) {
    SCOPED_TRACE(Narrow(line));
    std::u16string expected = line;
    const std::u16string expectedResult = reference.GetExpressionValue(expected);
    // Passing a view instead of a mutable string selects the by-value form, which returns the
    // rewritten line beside the result.
    const std::u16string_view kept = line;
    const LineValue value = engine.GetExpressionValue(kept);
    EXPECT_EQ(Narrow(value.Result), Narrow(expectedResult));
    EXPECT_EQ(Narrow(value.Expression), Narrow(expected));
    EXPECT_EQ(engine.ErrorNumber(), reference.ErrorNumber());
    EXPECT_EQ(engine.NumericalResult(), reference.NumericalResult());
  }
  EXPECT_EQ(engine.VarsList(), reference.VarsList());
  EXPECT_EQ(Narrow(lines[0]), "ｘ＝２＾１０ '注释");
}

TEST_F(EngineTest, EvaluatesAUtf8LineGivenByValue) {
  const Utf8LineValue value = engine.GetExpressionValue(std::string_view("ａ＝５ '注释"));
  EXPECT_EQ(value.Result, "5");
  EXPECT_EQ(value.Expression, "a=5 ");
  // A literal is a view: the engine needs no string of the caller's to write into.
  EXPECT_EQ(engine.GetExpressionValue(u"a*2").Result, u"10");
  // The byte 0xFF cannot occur in well-formed UTF-8; such input ends as an ordinary error result.
  EXPECT_EQ(engine.GetExpressionValue("\xff+1").Result, "Error");
}

}  // namespace
}  // namespace numbrel
