/*
 * Checks the trimming, comparison and case-folding helpers of common/AsciiText.h, mostly through
 * tables of inputs and expected results. UTF-16 rows are also narrowed to bytes, so one table
 * covers both overloads of a helper. The comparison is tied to the lower-case copy, and the
 * folding of single characters is run over the whole range of each character type.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "common/AsciiText.h"

namespace numbrel {
namespace {

TEST(TrimSpacesTest, RemovesOnlyU0020FromBothEnds) {
  struct Row {
    std::u16string_view Text;
    std::u16string_view Expected;
  };
  const Row rows[] = {
      {u"", u""},           {u"   ", u""},           {u"a", u"a"},
      {u"  a b  ", u"a b"}, {u"\ta\t", u"\ta\t"},    {u" \u00A0x\u3000 ", u"\u00A0x\u3000"},
      {u" 1 ", u"1"},       {u"x  \r\n", u"x  \r\n"},
  };
  for (const Row& row : rows) {
    // Narrowing keeps only the low byte of a unit, so U+3000 turns into 0x00. The result serves as
    // a trace label, and as test input only for rows that are wholly ASCII.
    const std::string narrow(row.Text.begin(), row.Text.end());
    SCOPED_TRACE(narrow);
    EXPECT_EQ(TrimSpaces(row.Text), row.Expected);
    // The byte form follows the same rule wherever the text is ASCII.
    if (std::all_of(row.Text.begin(), row.Text.end(), [](char16_t c) { return c < 0x80; })) {
      EXPECT_EQ(TrimSpaces(std::string_view(narrow)), std::string(row.Expected.begin(), row.Expected.end()));
    }
  }
}

TEST(TrimBlanksTest, RemovesSpacesAndTabsFromBothEnds) {
  struct Row {
    std::string_view Text;
    std::string_view Expected;
  };
  const Row rows[] = {
      {"", ""}, {" \t \t", ""}, {"\t key = value \t", "key = value"}, {"\ra\n", "\ra\n"}, {"a\tb", "a\tb"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Text);
    EXPECT_EQ(TrimBlanks(row.Text), row.Expected);
  }
}

TEST(EqualsIgnoringCaseTest, FoldsAsciiLettersOnly) {
  struct Row {
    std::u16string_view A;
    std::u16string_view B;
    bool Equal;
  };
  const Row rows[] = {
      {u"", u"", true},
      {u"ErrorShowEnabled", u"errorshowENABLED", true},
      {u"AZ", u"az", true},
      {u"ab", u"abc", false},
      {u"abc", u"ab", false},
      // Pairs 32 apart that are not letters: "@" and "`", "[" and "{", "^" and "~".
      {u"@[^", u"`{~", false},
      {u"\u00C9", u"\u00E9", false},
      {u"a1_", u"A1_", true},
  };
  for (const Row& row : rows) {
    // The row with U+00C9 and U+00E9 narrows to the bytes C9 and E9, which also lie 32 apart, so
    // the byte overloads are shown not to fold beyond ASCII either.
    const std::string a(row.A.begin(), row.A.end());
    const std::string b(row.B.begin(), row.B.end());
    SCOPED_TRACE(a + " / " + b);
    EXPECT_EQ(EqualsIgnoringCase(row.A, row.B), row.Equal);
    EXPECT_EQ(EqualsIgnoringCase(row.B, row.A), row.Equal);
    EXPECT_EQ(EqualsIgnoringCase(std::string_view(a), std::string_view(b)), row.Equal);
    // Equal texts are exactly those whose lower-case copies are the same.
    EXPECT_EQ(LowerCaseAscii(row.A) == LowerCaseAscii(row.B), row.Equal);
    EXPECT_EQ(LowerCaseAscii(std::string_view(a)) == LowerCaseAscii(std::string_view(b)), row.Equal);
  }
}

TEST(FoldCaseTest, MapsExactlyAToZ) {
  // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would not
  // end.
  for (int c = 0; c < 0x10000; ++c) {
    const auto unit = static_cast<char16_t>(c);
    const bool upper = c >= 'A' && c <= 'Z';
    ASSERT_EQ(FoldCase(unit), upper ? static_cast<char16_t>(c + ('a' - 'A')) : unit) << c;
  }
  // The range -128 to 127 reaches all 256 byte values whether char is signed or not; the negative
  // counts become 0x80 to 0xFF, which must stay as they are.
  for (int c = -128; c < 128; ++c) {
    const auto byte = static_cast<char>(c);
    ASSERT_EQ(FoldCase(byte) != byte, c >= 'A' && c <= 'Z') << c;
  }
}

}  // namespace
}  // namespace numbrel
