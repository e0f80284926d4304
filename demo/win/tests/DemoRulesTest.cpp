// The text work of the Windows demo window, on every platform: the evaluate-all command over
// the editor's text (with the real engine standing in for the control, which forwards to it),
// sample lines and their encoding, the paths beside the program and the registration command.

#include <gtest/gtest.h>

#include <numbrel/numbrel.h>

#include <string>
#include <vector>

#include "common/Unicode.h"
#include "demo/win/DemoRules.h"

namespace numbrel::demo::win {
namespace {

std::string Utf8(std::u16string_view text) { return ToUtf8(text); }

/// One run of the command on text, evaluated by engine; returns the editor's text afterwards.
std::u16string RunCommand(EngineState& engine, std::u16string_view text, int* evaluated = nullptr) {
  std::u16string editor;
  int calls = 0;
  RunSheet(
      text,
      [&](std::u16string& line) {
        ++calls;
        return engine.GetExpressionValue(line);
      },
      [&](std::u16string_view piece) { editor += piece; });
  if (evaluated != nullptr) *evaluated = calls;
  return editor;
}

TEST(SplitAtCrLf, SplitsOnlyAtCrLfPairs) {
  struct Case {
    std::u16string_view Text;
    std::vector<std::u16string_view> Lines;
  };
  const Case cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\n", {u"a", u""}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"\r\n\r\n", {u"", u"", u""}},
      {u"a\rb\nc", {u"a\rb\nc"}},
      {u"a\r\r\nb\n\r\n", {u"a\r", u"b\n", u""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitAtCrLf(c.Text), c.Lines) << Utf8(c.Text);
}

TEST(RunSheet, WritesEachResultBehindItsLine) {
  EngineState engine(&StandardFunctions());
  struct Case {
    std::u16string_view Input;
    std::u16string_view Output;
  };
  const Case cases[] = {
      {u"sin(PI/2)", u"sin(PI/2)            '结果为:1\r\n"},
      {u"a=5 '为变量赋值", u"a=5             '结果为:5\r\n"},
      {u"'abc", u"'abc            '结果为:Numbrel Note Line\r\n"},
      {u"２*３", u"2*3            '结果为:6\r\n"},
      // An empty line and a line of spaces stay as empty lines; tabs only, or only an earlier
      // result, leave no line at all.
      {u"\r\n   \r\n1", u"\r\n\r\n1            '结果为:1\r\n"},
      {u"\t \t\r\n            '结果为:Error\r\n2", u"2            '结果为:2\r\n"},
      // An earlier result is cut off, with the spaces around what stays.
      {u"  b=2*3            '结果为:7", u"b=2*3            '结果为:6\r\n"},
      // A lone CR or LF stays inside its line and reaches the control.
      {u"1\n+1", u"1\n+1            '结果为:Error\r\n"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(RunCommand(engine, c.Input)), Utf8(c.Output)) << Utf8(c.Input);
}

TEST(RunSheet, RepeatsOnItsOwnOutputWithOneMoreEmptyLine) {
  EngineState engine(&StandardFunctions());
  const std::u16string first = RunCommand(engine, u"x=2^10 '千\r\ny=x/4\r\n");
  EXPECT_EQ(Utf8(first), "x=2^10             '结果为:1024\r\ny=x/4            '结果为:256\r\n\r\n");
  int evaluated = 0;
  const std::u16string second = RunCommand(engine, first, &evaluated);
  EXPECT_EQ(evaluated, 2);
  EXPECT_EQ(Utf8(second), "x=2^10            '结果为:1024\r\ny=x/4            '结果为:256\r\n\r\n\r\n");
}

TEST(ToSampleLines, EndsEveryLineWithCrLf) {
  struct Case {
    std::u16string_view Text;
    std::u16string_view Lines;
  };
  const Case cases[] = {
      {u"1+1\r\n2*3\r\nsin(PI/2)", u"1+1\r\n2*3\r\nsin(PI/2)\r\n"},
      {u"1+1\r\n2*3\r\nsin(PI/2)\r\n", u"1+1\r\n2*3\r\nsin(PI/2)\r\n"},
      {u"1+1\r2*3\rsin(PI/2)\r", u"1+1\r\n2*3\r\nsin(PI/2)\r\n"},
      {u"1+1\n2*3\nsin(PI/2)", u"1+1\r\n2*3\r\nsin(PI/2)\r\n"},
      {u"a\r\n\r\n\nb", u"a\r\n\r\n\r\nb\r\n"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(ToSampleLines(c.Text)), Utf8(c.Lines)) << Utf8(c.Text);
}

TEST(ToCrLfText, TurnsLoneLineFeedsIntoCrLf) {
  EXPECT_EQ(Utf8(ToCrLfText(u"a\nb\r\nc\n\n")), "a\r\nb\r\nc\r\n\r\n");
  EXPECT_EQ(Utf8(ToCrLfText(u"\n")), "\r\n");
}

TEST(SampleEncodingOf, ReadsUtf8WhereItIsUtf8AndTheCodePageElse) {
  struct Case {
    std::string_view Bytes;
    SampleEncoding Encoding;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF" "1+1", SampleEncoding::Utf8WithMark},
      {"a=5 '\xe6\xb3\xa8\xe9\x87\x8a", SampleEncoding::Utf8},
      // "a=5 '注释" in GBK, and "café" in code page 1252.
      {"a=5 '\xd7\xa2\xca\xcd", SampleEncoding::CodePage},
      {"'caf\xe9\r\n", SampleEncoding::CodePage},
      {"1+1\r\n", SampleEncoding::CodePage},
      {"", SampleEncoding::CodePage},
  };
  for (const Case& c : cases) EXPECT_EQ(SampleEncodingOf(c.Bytes), c.Encoding) << c.Bytes;
}

TEST(NotTextReason, NamesTheFirstLineThatIsNoText) {
  const LineCheck noHighBytes = [](std::string_view line) {
    return line.find_first_of("\x80\xff") == std::string_view::npos;
  };
  struct Case {
    std::string_view Bytes;
    std::string_view Reason;
  };
  const Case cases[] = {
      {"1+1\r\n2*3\r\n", ""},
      {"", ""},
      {std::string_view("1\r\n2\0\r\n3", 7), "binary input (NUL byte) in line 2"},
      // Lines end at CR LF, a lone CR and a lone LF, as the sample's lines do.
      {std::string_view("1\r2\n3\r\n\0", 9), "binary input (NUL byte) in line 4"},
      {"1\r\n\r\n\x80\r\n\xff", "not valid in line 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(NotTextReason(c.Bytes, noHighBytes, "not valid"), c.Reason) << c.Bytes;
}

TEST(IsNumbrelClass, TakesOnlyTheNumbrelControl) {
  EXPECT_TRUE(IsNumbrelClass(u"Numbrelkit.Numbrel"));
  EXPECT_TRUE(IsNumbrelClass(u"NUMBRELKIT.numbrel"));
  EXPECT_TRUE(IsNumbrelClass(u"{5ea0321e-71b1-4a27-a9b0-f93c417dc806}"));
  EXPECT_FALSE(IsNumbrelClass(u"Numbrelkit.Numbrel.1x"));
  EXPECT_FALSE(IsNumbrelClass(u"Scripting.Dictionary"));
  EXPECT_FALSE(IsNumbrelClass(u"{5EA0321E-71B1-4A27-A9B0-F93C417DC807}"));
  EXPECT_FALSE(IsNumbrelClass(u""));
}

TEST(ProgramPaths, PutTheFilesBesideTheProgram) {
  struct Case {
    std::u16string_view Folder;
    std::u16string_view ControlFile;
    std::u16string_view SampleFile;
  };
  const Case cases[] = {
      {u"C:\\Program Files\\Numbrel", u"C:\\Program Files\\Numbrel\\Numbrel.ocx",
       u"C:\\Program Files\\Numbrel\\sample\\simple.txt"},
      // A drive root ends with its backslash: one for the control file, two before "sample".
      {u"C:\\", u"C:\\Numbrel.ocx", u"C:\\\\sample\\simple.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(PathBesideProgram(c.Folder, ControlFileName)), Utf8(c.ControlFile));
    EXPECT_EQ(Utf8(SamplePath(c.Folder, u"  simple.txt ")), Utf8(c.SampleFile));
  }
}

TEST(RegistrationCommandLine, QuotesBothPathsAndEndsSilent) {
  EXPECT_EQ(Utf8(RegistrationCommandLine(u"C:\\windows\\system32\\regsvr32.exe",
                                         u"C:\\Program Files\\Numbrel\\Numbrel.ocx")),
            "\"C:\\windows\\system32\\regsvr32.exe\" \"C:\\Program Files\\Numbrel\\Numbrel.ocx\" /s");
}

}  // namespace
}  // namespace numbrel::demo::win
