/*
 * Parses argument lists and checks the resulting Options or the exact error text, then applies
 * some of them to an EngineState. ParseCommandLine reports a problem through Error, so tests that
 * look at Values first make sure it is empty. ApplySettings passes on what was given on the
 * command line and leaves the engine's other settings alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Options.h"

namespace numbrel::cli {
namespace {

// Lets a test write its arguments as a braced list, without a program name in front.
ParsedCommandLine Parse(const std::vector<std::string_view>& args) {
  return ParseCommandLine(args);
}

TEST(OptionsTest, ReadsModesFilesAndSettings) {
  // A lone "-" is a file name, and behind "--" so is "-e". The caption keeps its blanks.
  const ParsedCommandLine parsed = Parse(
      {"--vars", "-a", "3", "--error-show=OFF", "--caption", " x ", "a.txt", "-", "--", "-e"});
  ASSERT_EQ(parsed.Error, "");
  const Options& options = parsed.Values;
  EXPECT_EQ(options.Files, (std::vector<std::string>{"a.txt", "-", "-e"}));
  EXPECT_TRUE(options.ShowVars);
  EXPECT_EQ(options.ValueOf(Setting::ApproximateBit), SettingValue(3));
  EXPECT_EQ(options.ValueOf(Setting::ErrorShowEnabled), SettingValue(false));
  EXPECT_EQ(options.ValueOf(Setting::ErrorWindowCaption), SettingValue(u" x "));
  EXPECT_FALSE(options.Jsonl);
}

TEST(OptionsTest, TakesValuesInEveryForm) {
  // A short option's value may be attached or follow. A long one is split at the first equals
  // sign, so the expression is "a=5". The argument after an option that needs a value is taken
  // even if it starts with a dash, and "-qa-7" is q followed by a with the value -7.
  const ParsedCommandLine parsed =
      Parse({"-e", "1+1", "-e2*3", "--expression=a=5", "--expression", "-1", "-qa-7"});
  ASSERT_EQ(parsed.Error, "");
  EXPECT_EQ(parsed.Values.Expressions, (std::vector<std::string>{"1+1", "2*3", "a=5", "-1"}));
  EXPECT_EQ(parsed.Values.ValueOf(Setting::ErrorShowEnabled), SettingValue(false));
  EXPECT_EQ(parsed.Values.ValueOf(Setting::ApproximateBit), SettingValue(-7));
}

TEST(OptionsTest, LeavesUnsetSettingsAtTheNewControlDefaults) {
  const ParsedCommandLine parsed = Parse({});
  ASSERT_EQ(parsed.Error, "");
  EngineState engine;
  // Five serves as a marker: if ApplySettings wrote defaults for options not given, it would be
  // lost.
  engine.SetApproximateBit(5);
  ApplySettings(parsed.Values, engine);
  EXPECT_EQ(engine.ApproximateBit(), 5);
  EXPECT_TRUE(engine.ErrorShowEnabled());
  EXPECT_TRUE(engine.ErrorWindowCaption() == DefaultErrorWindowCaption);
}

TEST(OptionsTest, AppliesTheBlankCaptionRule) {
  EngineState engine;
  // The parser keeps the blanks as they are; the replacement happens when the caption is applied.
  // A caption with other characters in it keeps the blanks around them.
  ApplySettings(Parse({"--caption=   "}).Values, engine);
  EXPECT_TRUE(engine.ErrorWindowCaption() == BlankReplacementCaption);
  ApplySettings(Parse({"--caption= 注 "}).Values, engine);
  EXPECT_TRUE(engine.ErrorWindowCaption() == u" 注 ");
}

TEST(OptionsTest, NamesWhatIsWrong) {
  // In a group such as "-qz" the message names the letter that failed. A bad number is reported
  // under the long name even when "-a" was typed, and " 3" is refused because blanks are not
  // trimmed. The rows from "-e" with a file onwards are options that are valid alone but not
  // together.
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{"--frob"}, "unknown option '--frob'"},
      {{"-z"}, "unknown option '-z'"},
      {{"-qz"}, "unknown option '-z'"},
      {{"-e"}, "option '-e' needs a value"},
      {{"--caption"}, "option '--caption' needs a value"},
      {{"--vars=yes"}, "option '--vars' takes no value"},
      {{"-a", "x"}, "--approximate-bit 'x': ApproximateBit needs a 32-bit integer"},
      {{"-a", "2147483648"}, "--approximate-bit '2147483648': ApproximateBit needs a 32-bit integer"},
      {{"-a", " 3"}, "--approximate-bit ' 3': ApproximateBit needs a 32-bit integer"},
      {{"--error-show=maybe"}, "--error-show 'maybe': ErrorShowEnabled needs on or off"},
      {{"-e", "\xFF"}, "-e: the expression is not valid UTF-8"},
      {{"--caption=\xC0\x80"}, "--caption: ErrorWindowCaption needs UTF-8 text"},
      {{"-e", "1", "a.txt"}, "-e cannot be combined with FILE arguments"},
      {{"--jsonl", "a.txt"},
       "--jsonl reads standard input only: it cannot be combined with FILE or -e"},
      {{"--jsonl", "-e", "1"},
       "--jsonl reads standard input only: it cannot be combined with FILE or -e"},
      {{"--jsonl", "--vars"}, "--vars cannot be combined with --jsonl"},
      {{"--jsonl", "--encoding=GBK"},
       "--encoding cannot be combined with --jsonl: the protocol is UTF-8"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(error);
    EXPECT_EQ(Parse(args).Error, error);
  }
}

TEST(OptionsTest, HelpAndVersionWinOverModeConflicts) {
  // Without "--help" these arguments would be the error of "--jsonl" with a file.
  const ParsedCommandLine parsed = Parse({"--jsonl", "a.txt", "--help"});
  EXPECT_EQ(parsed.Error, "");
  EXPECT_TRUE(parsed.Values.Help);
  EXPECT_EQ(VersionText(), "numbrel 3.05\n");
}

}  // namespace
}  // namespace numbrel::cli
