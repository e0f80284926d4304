/*
 * Checks how a sheet's text is cut into lines and how each line is then judged. Split drives
 * TakeLine until the text is used up, for UTF-16 and for bytes, and the results are compared with
 * the expected lines and endings. The second test passes single lines to ClassifySheetLine, which
 * reports a kind and may narrow the view it is given to the part to evaluate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/SheetRules.h"

namespace numbrel::common {
namespace {

// Splits all of text into its lines and their endings.
template <class Char>
std::vector<std::pair<std::basic_string<Char>, LineEnding>> Split(std::basic_string_view<Char> text) {
  // TakeLine shortens the view it is given, and the loop relies on that to end. A closing line end
  // adds no empty line: "a\n" leaves nothing behind it and gives one line, while "\n\r\n" gives
  // two empty ones.
  std::vector<std::pair<std::basic_string<Char>, LineEnding>> lines;
  while (!text.empty()) {
    LineEnding ending = LineEnding::None;
    const auto line = TakeLine(text, ending);
    lines.emplace_back(line, ending);
  }
  return lines;
}

TEST(SheetRulesTest, SplitsAtLfWithCrLfAsOneEnding) {
  using E = LineEnding;
  const struct {
    std::u16string Text;
    std::vector<std::pair<std::u16string, LineEnding>> Lines;
  } cases[] = {
      {u"", {}},
      {u"a", {{u"a", E::None}}},
      {u"a\n", {{u"a", E::Lf}}},
      {u"a\r\nb\nc", {{u"a", E::CrLf}, {u"b", E::Lf}, {u"c", E::None}}},
      {u"\n\r\n", {{u"", E::Lf}, {u"", E::CrLf}}},
      {u"a\r\r\nb\rc\n\r", {{u"a\r", E::CrLf}, {u"b\rc", E::Lf}, {u"\r", E::None}}},
  };
  // In the last case only the CR directly before an LF joins the ending: "a\r\r\n" keeps its first
  // CR as text, and the CR at the very end of the text stays a line of its own without an ending.
  for (const auto& [text, lines] : cases) {
    EXPECT_EQ(Split(std::u16string_view(text)), lines);
  }
  // Bytes split the same way.
  const std::vector<std::pair<std::string, LineEnding>> bytes = {{"1+1", E::CrLf}, {"x", E::None}};
  EXPECT_EQ(Split(std::string_view("1+1\r\nx")), bytes);
}

TEST(SheetRulesTest, SortsLinesAndCutsOffEarlierResults) {
  using K = SheetLineKind;
  const std::u16string sep(ResultSeparator);
  const struct {
    std::u16string Line;
    SheetLineKind Kind;
    std::u16string Evaluated;  // for Evaluate only
  } cases[] = {
      {u"", K::Blank, u""},
      {u"   ", K::Blank, u""},
      {u"\t", K::Vanished, u""},
      {u" \t\r\n \t", K::Vanished, u""},
      {u"\r", K::Evaluate, u"\r"},  // a lone CR is no line end
      {sep + u"42", K::Vanished, u""},
      {u"\t" + sep + u"1", K::Vanished, u""},
      {u"1+1", K::Evaluate, u"1+1"},
      {u"  1+1  ", K::Evaluate, u"  1+1  "},  // spaces go only along with a result
      {u"  1+1  " + sep + u"2", K::Evaluate, u"1+1"},
      {u"x=1 '注" + sep + u"1 '结果为:9", K::Evaluate, u"x=1 '注"},
      {u"'结果为", K::Evaluate, u"'结果为"},
  };
  for (const auto& [input, kind, evaluated] : cases) {
    // The classifier changes this view, so the row's input stays whole. For "  1+1  " followed by
    // the separator and "2" the view shrinks to "1+1".
    std::u16string_view line = input;
    EXPECT_EQ(ClassifySheetLine(line), kind);
    // For the other kinds the test asks nothing of what is left in the view.
    if (kind == K::Evaluate) {
      EXPECT_EQ(std::u16string(line), evaluated);
    }
  }
}

}  // namespace
}  // namespace numbrel::common
