/*
 * Runs sheet lines through EvaluateSheetLine and checks the line the tool would write: the input
 * as the evaluation left it, then ResultSeparator, then the result. Treat builds that line from
 * the kind returned, and Shown makes it printable. RunSheet sends several lines through one
 * engine, so that variables carry over and the output of one run can be fed to another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/SheetLine.h"
#include "common/Unicode.h"
#include "functions/Functions.h"

namespace numbrel::cli {
namespace {

// A string, so that + can join it to the literals in the tables.
const std::u16string Separator(ResultSeparator);

// The quotes keep an empty output line, shown as "", apart from no line at all.
std::string Shown(const std::optional<std::u16string>& text) {
  return text ? std::string("\"").append(ToUtf8(*text)).append("\"") : "(vanished)";
}

// One line's treatment as the tool writes it: its output line, no value when it vanishes.
struct Treated {
  std::optional<std::u16string> Output;
  bool Failed = false;
};

// Takes line by value because the evaluation rewrites it: "２*３" becomes "2*3", and the output
// starts with the rewritten text. The caller's copy stays as it was.
Treated Treat(EngineState& engine, std::u16string line, bool asciiOnly = false) {
  // Starts with old text, like a string reused from line to line, so a result that was not
  // replaced or cleared would show in the output.
  std::u16string result = u"left from an earlier line";
  const SheetLine treated = EvaluateSheetLine(engine, line, result, asciiOnly);
  switch (treated.Kind) {
    case SheetLineKind::Blank:
      // A blank line is still written, as an empty one, whereas a vanished line leaves nothing.
      return {std::u16string(), treated.Failed};
    case SheetLineKind::Vanished:
      return {std::nullopt, treated.Failed};
    case SheetLineKind::Evaluate:
      break;
  }
  return {line + Separator + result, treated.Failed};
}

bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

struct SheetCase {
  std::u16string Input;
  std::optional<std::u16string> Output;
  bool Failed;
};

TEST(SheetLineTest, TreatsEachKindOfLineLikeTheEvaluateAllCommand) {
  // Results of an earlier run are cut off before evaluation: "1+1" with an old 7 gives 2, and a
  // line holding nothing but a result vanishes. Spaces alone leave a blank line, but with a tab
  // among them the line vanishes. A comment alone gets a fixed text as its result, and Failed goes
  // with "Error" or with the refused ideographic space.
  const SheetCase cases[] = {
      {u"sin(PI/2)", u"sin(PI/2)            '结果为:1", false},
      {u"a=5 '为变量赋值", u"a=5 " + Separator + u"5", false},
      {u"'abc", u"'abc" + Separator + u"Numbrel Note Line", false},
      {u"２*３", u"2*3" + Separator + u"6", false},
      {u"", u"", false},
      {u"    ", u"", false},
      {u"\t\t", std::nullopt, false},
      {u" \t \t ", std::nullopt, false},
      {Separator + u"42", std::nullopt, false},
      {u"\t" + Separator + u"1", std::nullopt, false},
      {u"1+1" + Separator + u"7", u"1+1" + Separator + u"2", false},
      {u"  2*3   '结果为:1 '结果为:2", u"2*3" + Separator + u"6", false},
      {u"1x=9.5", u"1x=9.5" + Separator + u"Error", true},
      {u"1/0+3=4", u"1/0+3=4" + Separator + u"Error", true},
      // An ideographic space is not blank until the engine has made it a space: refused.
      {u"\u3000", u" " + Separator, true},
  };
  for (const SheetCase& row : cases) {
    SCOPED_TRACE(ToUtf8(row.Input));
    for (const bool asciiOnly : {false, true}) {
      // Only an ASCII line may be said to hold nothing beyond ASCII.
      if (asciiOnly && !IsAscii(row.Input)) continue;
      // A new engine for each pass, so that a variable such as a=5 cannot affect another row.
      EngineState engine(&StandardFunctions());
      const Treated line = Treat(engine, row.Input, asciiOnly);
      EXPECT_EQ(Shown(line.Output), Shown(row.Output));
      EXPECT_EQ(line.Failed, row.Failed);
    }
  }
}

TEST(SheetLineTest, TheSeparatorIsWrittenAsItsUtf8) {
  // The two constants spell one text in two encodings, so a change to one must be made to the
  // other.
  EXPECT_EQ(ToUtf8(ResultSeparator), ResultSeparatorUtf8);
}

TEST(SheetLineTest, CarriesVariablesFromLineToLine) {
  EngineState engine(&StandardFunctions());
  Treat(engine, u"r=2");
  // R finds the r set on the line before: names ignore case, but the output keeps the spelling
  // typed.
  const Treated line = Treat(engine, u"R*3");
  EXPECT_EQ(Shown(line.Output), Shown(u"R*3" + Separator + u"6"));
}

// Runs the lines through a fresh engine, as one run of the tool does.
std::vector<std::u16string> RunSheet(const std::vector<std::u16string>& lines) {
  EngineState engine(&StandardFunctions());
  std::vector<std::u16string> output;
  for (const std::u16string& line : lines) {
    Treated result = Treat(engine, line);
    // Vanished lines add nothing, so the output may be shorter than the input and positions after
    // one shift down.
    if (result.Output) output.push_back(std::move(*result.Output));
  }
  return output;
}

TEST(SheetLineTest, OutputFedBackReproducesItself) {
  const std::vector<std::u16string> sheet = {
      u"sin(PI/2)", u"x=2 '注释", u"", u"   ", u"\t", u"'只有注释", u"x^10", u"ｙ＝x+1", u"1x=9.5",
  };
  const std::vector<std::u16string> first = RunSheet(sheet);
  const std::vector<std::u16string> second = RunSheet(first);
  // The second run is compared, not the first: "x=2 '注释" first leaves "x=2 " with its space, which
  // goes when that output is read again. From then on nothing changes.
  EXPECT_EQ(RunSheet(second), second);
  EXPECT_EQ(ToUtf8(first[0]), "sin(PI/2)            '结果为:1");
  EXPECT_EQ(ToUtf8(second[0]), ToUtf8(first[0]));
  // The space before a removed comment survives the first run only.
  EXPECT_EQ(ToUtf8(first[1]), "x=2             '结果为:2");
  EXPECT_EQ(ToUtf8(second[1]), "x=2            '结果为:2");
  // Nine lines give eight, because the tab alone vanishes; the empty line and the one of spaces
  // stay as empty lines.
  EXPECT_EQ(first.size(), sheet.size() - 1);
  EXPECT_EQ(second.size(), first.size());
}

}  // namespace
}  // namespace numbrel::cli
