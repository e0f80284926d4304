/*
 * Pins down the helpers that the fuzzers judge the engine with, using fixed examples and one
 * seeded random run. The number grammar is tested from both sides: listed texts it must accept or
 * refuse, then texts that NumberToText really writes. The remaining tests cover the prediction of
 * the caller's text after an evaluation and the splitting of raw bytes into script steps, in UTF-8
 * and in UTF-16.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/Unicode.h"
#include "engine/Conversions.h"
#include "fuzz/EngineInvariants.h"
#include "fuzz/EngineScript.h"

namespace numbrel::fuzz {
namespace {

TEST(NumberTextFormTest, AcceptsTheFormsOfNumberToText) {
  for (const std::u16string_view text :
       {u"0.5", u"618987100438218", u"1E+15", u"1.15292150460685E+18", u"8.27779217663328E-04",
        u"12.786733914787", u"1E-20", u"-3.24998554110389E-10", u"9.04228934418664", u"0.0000000000001",
        u"-26", u"1.79769313486231E+308", u"4.94065645841247E-324", u"100000000000000", u"0.000000000000001"}) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_TRUE(IsNumberTextForm(text));
  }
}

TEST(NumberTextFormTest, RefusesEveryOtherText) {
  // Many entries sit just past a limit of the accepted list: 1E+14 must be written out as
  // 100000000000000, while 1000000000000000 must be 1E+15. A fraction may have 15 decimals but not
  // 16, and 1E+309 exceeds the range of double.
  for (const std::u16string_view text :
       {u"", u"-", u"0", u"-0", u"05", u"1.50", u"1.", u".5", u"+1", u"1 ", u"1,5", u"Inf", u"NaN", u"--1",
        u"1E+14", u"1E15", u"1e+15", u"1E+5", u"1E-05", u"1E+015", u"1.0E+20", u"10E+20", u"1.E+20",
        u"1234567890123456", u"0.1234567890123456", u"1.2345678901234567E+20", u"0.0000000000000001",
        u"1000000000000000", u"1E+309"}) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_FALSE(IsNumberTextForm(text));
  }
}

// The grammar must not refuse what the conversion really writes, across the whole range.
TEST(NumberTextFormTest, AcceptsNumberToTextOfRandomDoubles) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns reach every exponent, subnormals included. They can also give
    // infinities, NaN and zero, which are skipped because the grammar refuses their texts.
    const double x = std::bit_cast<double>(random());
    if (!std::isfinite(x) || x == 0) continue;
    const std::u16string text = NumberToText(x);
    SCOPED_TRACE(ToUtf8(text));
    ASSERT_TRUE(IsNumberTextForm(text));
  }
}

TEST(ExpectedCallerTextTest, NormalizesAndCutsBeforeTheComment) {
  // Full-width characters and the curly quote become ASCII before the cut, which falls at the
  // first quote. A line with only spaces before the quote stays whole.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"ａ＝５　’注释", u"a=5 "}, {u"a=5 '为变量赋值", u"a=5 "}, {u"'only a comment", u"'only a comment"},
      {u"  ' note", u"  ' note"}, {u"   ", u"   "}, {u"１＋２", u"1+2"}, {u"1'2'3", u"1"},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(ToUtf8(input));
    EXPECT_EQ(ExpectedCallerText(input), expected);
  }
}

EngineScript Parse(std::string_view bytes) {
  return ParseEngineScript({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(EngineScriptTest, ReadsUtf8LinesAndCommands) {
  // The literals are split after \x01 because a following a, c or e would otherwise be read as
  // part of the hex escape.
  const EngineScript script = Parse("a=1\r\n\x01" "a25\n\x01" "a-1\n\x01" "a30\n\x01" "ax\n\x01" "e\n\x01" "c\n\x01" "g x\n\x01" "z\n");
  ASSERT_FALSE(script.IsUtf16);
  const std::vector<StepKind> kinds = {StepKind::Evaluate, StepKind::SetApproximateBit, StepKind::SetApproximateBit,
                                       StepKind::SetApproximateBit, StepKind::SetApproximateBit, StepKind::SwitchErrorShow,
                                       StepKind::ClearVariables, StepKind::ReadVariable, StepKind::Evaluate,
                                       StepKind::Evaluate};
  // Must stop the test on a mismatch, since the checks below index Steps.
  ASSERT_EQ(script.Steps.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(script.Steps[i].Kind, kinds[i]) << i;
  EXPECT_EQ(script.Steps[0].Utf8, "a=1\r");
  EXPECT_EQ(script.Steps[1].ApproximateBit, 25);
  EXPECT_EQ(script.Steps[2].ApproximateBit, -1);
  // The range holds 27 values: (30 + 1) % 27 - 1 = 3, and likewise (120 + 1) % 27 - 1 = 12.
  EXPECT_EQ(script.Steps[3].ApproximateBit, 3);  // 30 folds into -1..25
  EXPECT_EQ(script.Steps[4].ApproximateBit, 12);  // folded by its first unit, 'x' = 120
  EXPECT_EQ(script.Steps[7].Utf8, " x");
  EXPECT_EQ(script.Steps[8].Utf8, "\x01z");
  EXPECT_EQ(script.Steps[9].Utf8, "");
}

TEST(EngineScriptTest, ReadsUtf16LinesEndingAtNul) {
  // The explicit length keeps the embedded NULs, which end lines here, whereas \n stays inside the
  // text.
  const std::string bytes("\xFF\xFE" "1\0\n\0" "2\0\0\0\x01\0" "c\0" "\x12\xFF" "\x07", 17);
  const EngineScript script = Parse(bytes);
  ASSERT_TRUE(script.IsUtf16);
  ASSERT_EQ(script.Steps.size(), 2u);
  EXPECT_EQ(script.Steps[0].Utf16, u"1\n2");
  EXPECT_EQ(script.Steps[1].Kind, StepKind::ClearVariables);
  EXPECT_EQ(script.Steps[1].Utf16, u"\xFF12");  // the last odd byte is dropped
}

}  // namespace
}  // namespace numbrel::fuzz
