// Reading the saved layout as the Windows demo reads it: the shipped layout, every value type,
// and texts that make the layout unusable, each with the message that names its line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/LayoutText.h"
#include "common/Unicode.h"

namespace numbrel::layout {
namespace {

// Returns the bytes of the layout under the source tree that the environment variable names, or
// under the current directory when it is unset. A file that cannot be opened gives an empty
// string, not an error, so the caller has to check for that.
std::string ShippedLayout() {
  const char* source = std::getenv("NUMBREL_TEST_SOURCE_DIR");
  // The null check comes before the string is built, because a std::string may not be made from a
  // null pointer. Binary mode keeps the line ends as they are stored.
  std::ifstream file(std::string(source != nullptr ? source : ".") + "/demo/Form1.layout",
                     std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(LayoutText, ReadsTheShippedLayout) {
  const std::string text = ShippedLayout();
  // An empty text means the file was not found, which is told apart here from a layout that does
  // not parse.
  ASSERT_FALSE(text.empty());
  const LayoutRead layout = ParseLayout(text);
  ASSERT_TRUE(layout.Ok()) << layout.Error;
  const LayoutObject* control = layout.Find(u"numbrel1");
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->ClassName, u"Numbrelkit.Numbrel");
  // The entry count also covers the one entry whose value is not read below.
  ASSERT_EQ(control->Entries.size(), 5u);
  // std::get throws when the variant holds another type, so each of these lines checks the type of
  // a value as well as the value.
  EXPECT_EQ(std::get<std::int32_t>(control->Find(u"ExtentX")->Value), 1164);
  EXPECT_EQ(std::get<bool>(control->Find(u"ErrorShowEnabled")->Value), true);
  EXPECT_EQ(std::get<std::u16string>(control->Find(u"ErrorWindowCaption")->Value),
            u"[云舟表达式求值控件]发现错误：(");
  EXPECT_EQ(std::get<std::int32_t>(control->Find(u"APPROXIMATEBIT")->Value), -1);
}

TEST(LayoutText, ReadsEveryKindOfValue) {
  // The text also has a comment and a blank line ahead of the header, CR LF line ends, a braced
  // class and an upper-case FALSE. Its quoted text mixes escapes with raw UTF-8 bytes.
  const LayoutRead layout = ParseLayout(
      "# a comment\r\n\r\nnumbrel-layout 1\r\n"
      "object A {12345678-9ABC-DEF0-1234-56789ABCDEF0}\r\n"
      "  flag = FALSE\r\n  whole = -2147483648\r\n  wide = 99999999999\r\n"
      "  number = 2.5e-3\r\n  text = \"a\\\"b\\\\c\\n\\r\\t\\u4E2D \xe6\x96\x87\"\r\n"
      "  empty = \"\"\r\nend\r\n");
  ASSERT_TRUE(layout.Ok()) << layout.Error;
  const LayoutObject& object = layout.Objects.at(0);
  EXPECT_EQ(object.ClassName, u"{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
  EXPECT_EQ(std::get<bool>(object.Find(u"flag")->Value), false);
  // This is the lowest 32-bit value. It is written as a difference because 2147483648 does not fit
  // an int before the minus sign is applied.
  EXPECT_EQ(std::get<std::int32_t>(object.Find(u"whole")->Value), -2147483647 - 1);
  // Beyond 32 bits, a whole number is kept as a double, which a 32-bit setting cannot take.
  EXPECT_EQ(std::get<double>(object.Find(u"wide")->Value), 99999999999.0);
  EXPECT_EQ(std::get<double>(object.Find(u"number")->Value), 2.5e-3);
  EXPECT_EQ(std::get<std::u16string>(object.Find(u"text")->Value), u"a\"b\\c\n\r\t中 文");
  EXPECT_EQ(std::get<std::u16string>(object.Find(u"empty")->Value), u"");
}

TEST(LayoutText, RefusesAHostileLayoutAsAWholeNamingTheLine) {
  struct Case {
    std::string_view Text;
    std::string_view Error;
  };
  const Case cases[] = {
      {"", "layout line 0: the header \"numbrel-layout 1\" is missing"},
      {"numbrel-layout 2\n", "layout line 1: expected the header \"numbrel-layout 1\""},
      {"numbrel-layout 1\nobject Numbrel1 Numbrelkit.Numbrel\n  a = 1\n",
       "layout line 3: the object Numbrel1 lacks its \"end\""},
      {"numbrel-layout 1\nthing\n", "layout line 2: expected \"object NAME CLASS\""},
      {"numbrel-layout 1\nobject 1x C\nend\n", "layout line 2: malformed object name \"1x\""},
      {"numbrel-layout 1\nobject A B.\nend\n", "layout line 2: malformed class \"B.\""},
      {"numbrel-layout 1\nobject A B\nend\nobject a B\nend\n", "layout line 4: the object a appears twice"},
      {"numbrel-layout 1\nobject A B\n  x\nend\n", "layout line 3: expected \"name = value\" or \"end\""},
      {"numbrel-layout 1\nobject A B\n  x-y = 1\nend\n", "layout line 3: malformed entry name \"x-y\""},
      {"numbrel-layout 1\nobject A B\n  ab = 1\n  AB = 2\nend\n", "layout line 4: the entry AB appears twice"},
      {"numbrel-layout 1\nobject A B\n  x = \"a\"b\"\nend\n", "layout line 3: malformed quoted text"},
      {"numbrel-layout 1\nobject A B\n  x = \"\\q\"\nend\n", "layout line 3: malformed quoted text"},
      {"numbrel-layout 1\nobject A B\n  x = \"\\u12\"\nend\n", "layout line 3: malformed quoted text"},
      {"numbrel-layout 1\nobject A B\n  x = \"\xff\"\nend\n", "layout line 3: malformed quoted text"},
      {"numbrel-layout 1\nobject A B\n  x = 1e999\nend\n", "layout line 3: malformed value \"1e999\""},
      {"numbrel-layout 1\nobject A B\n  x = +1.5\nend\n", "layout line 3: malformed value \"+1.5\""},
      {"numbrel-layout 1\nobject A B\n  x = nan\nend\n", "layout line 3: malformed value \"nan\""},
      {"numbrel-layout 1\nobject A B\n  x = 0x10\nend\n", "layout line 3: malformed value \"0x10\""},
      {"numbrel-layout 1\nobject A B\n  x =\nend\n", "layout line 3: malformed value \"\""},
  };
  for (const Case& c : cases) {
    const LayoutRead layout = ParseLayout(c.Text);
    EXPECT_EQ(layout.Error, c.Error) << c.Text;
    // The object list has to be empty even when an object was complete before the error, as A is
    // in the case where a repeats it.
    EXPECT_TRUE(layout.Objects.empty()) << c.Text;
  }
}

TEST(LayoutText, ReadsALayoutOfManyEntries) {
  // Entries are told apart without comparing each with all before it.
  std::string text = "numbrel-layout 1\nobject A B\n";
  // Comparing each entry with those before it would take about 20 billion comparisons at this
  // count.
  constexpr int count = 200000;
  for (int i = 0; i < count; ++i) text += "  e" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  // E7 matches e7 except for case and comes last, so the error is reached only after the other
  // entries were accepted.
  text += "  E7 = 1\nend\n";
  const LayoutRead layout = ParseLayout(text);
  EXPECT_EQ(layout.Error, "layout line " + std::to_string(count + 3) + ": the entry E7 appears twice");
}

}  // namespace
}  // namespace numbrel::layout
