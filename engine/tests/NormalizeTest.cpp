#include "engine/Normalize.h"

#include <gtest/gtest.h>

#include <string>

#include "common/Unicode.h"

namespace numbrel {
namespace {

TEST(NormalizeCharactersTest, ReplacesFullWidthAndTypographicCharacters) {
  struct Case {
    std::u16string Text;
    std::u16string Expected;
  };
  const Case cases[] = {
      {u"２*３＋5－ｓiｎ（ｐｉ）+7／8-cＯs(e)", u"2*3+5-sin(pi)+7/8-cOs(e)"},
      {u"３。１４", u"3.14"},
      {u"ａ＝５　’注释", u"a=5 '注释"},
      {u"ＡＢＣａｂｃＸＹＺｘｙｚ０９", u"ABCabcXYZxyz09"},  // case is kept
      {u"～！＠＃＄％＾＆＊（）＿＋｜－＝＼＜＞？，。．／：；＇’‘“”｛｝［］　",
       u"~!@#$%^&*()_+|-=\\<>?,../:;'''\"\"{}[] "},
      {u"＂｀｟￥", u"＂｀｟￥"},  // full-width forms outside the table stay
      {u"sin(1)+x_2 'note", u"sin(1)+x_2 'note"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    std::u16string text = c.Text;
    NormalizeCharacters(text);
    EXPECT_EQ(text, c.Expected);
  }
}

// The full-width forms of the printable ASCII characters, except the double quote and the grave
// accent, and six typographic characters are replaced; every other code unit stays.
char16_t ExpectedReplacement(char16_t c) {
  if (c >= u'\uFF01' && c <= u'\uFF5E' && c != u'\uFF02' && c != u'\uFF40') {
    return static_cast<char16_t>(c - 0xFEE0);
  }
  switch (c) {
    case u'\u3002': return u'.';
    case u'\u2018': case u'\u2019': return u'\'';
    case u'\u201C': case u'\u201D': return u'"';
    case u'\u3000': return u' ';
    default: return c;
  }
}

TEST(NormalizeCharactersTest, ReplacesExactlyTheTableCharacters) {
  std::u16string text;
  for (int c = 0; c <= 0xFFFF; ++c) text += static_cast<char16_t>(c);
  NormalizeCharacters(text);
  ASSERT_EQ(text.size(), 0x10000u);
  int replaced = 0;
  for (int c = 0; c <= 0xFFFF; ++c) {
    const char16_t expected = ExpectedReplacement(static_cast<char16_t>(c));
    EXPECT_EQ(static_cast<int>(text[static_cast<std::size_t>(c)]), static_cast<int>(expected))
        << "code unit " << c;
    if (expected != static_cast<char16_t>(c)) ++replaced;
  }
  EXPECT_EQ(replaced, 98);
}

// NormalizeLine scans in blocks of sixteen characters, the last one overlapping the one before; a
// line is normalized and searched the same wherever a space, an apostrophe or a replaced
// character stands, in a block or in the rest.
TEST(NormalizeLineTest, FindsTheFirstNonSpaceAndApostropheAtEveryPlace) {
  const std::u16string fills[] = {u" ", u"1"};
  const std::u16string marks[] = {u"'", u"＇", u"’", u"　", u"x", u"Ｘ", u"\u2017", u"a", u"z",
                                  u"A", u"Z", u"@", u"[", u"`", u"{", u"\u0061\u0300", u"\u0141"};
  for (std::size_t length = 0; length <= 36; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const std::u16string& fill : fills) {
        for (const std::u16string& mark : marks) {
          std::u16string line(length, u' ');
          for (std::size_t i = at; i < length; ++i) line[i] = fill[0];
          line.insert(at, mark);
          if (length % 2 == 1) line += u"' ＇";
          SCOPED_TRACE(ToUtf8(line));
          std::u16string expected = line;
          NormalizeCharacters(expected);
          const std::size_t nonSpace = expected.find_first_not_of(u' ');
          const std::size_t apostrophe = expected.find(u'\'');
          const NormalizedLine found = NormalizeLine(line);
          EXPECT_EQ(line, expected);
          EXPECT_EQ(found.FirstNonSpace, nonSpace);
          EXPECT_EQ(found.FirstApostrophe, apostrophe);
        }
      }
    }
  }
}

}  // namespace
}  // namespace numbrel
