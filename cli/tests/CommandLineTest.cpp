// The tool splits its command line itself (see SplitCommandLine); the system's own splitter is
// the reference, here in the test only.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cli/Platform.h"

namespace numbrel::cli {
namespace {

std::vector<std::u16string> SystemSplit(const std::u16string& line) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
  std::vector<std::u16string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(wide[i]));
  LocalFree(wide);
  return arguments;
}

TEST(CommandLineTest, SplitsAsTheSystemDoes) {
  const std::vector<std::u16string> lines = {
      u"numbrel.exe",
      u"numbrel.exe -e 1+2",
      u"numbrel.exe   -e\t\"1 + 2\"  ",
      u"\"C:\\Program Files\\Numbrel\\numbrel.exe\" --vars \"样例 一.txt\"",
      u"\"prog\"next arg",
      u"prog \"\"",
      u"prog a\\\\b c\\\\\\\"d",
      u"prog \"a\\\\\" b",
      u"prog \"a\\\\\\\" b\"",
      u"prog \"a\"\"b\" c",
      u"prog \"a\"\"\"b\" c",
      u"prog a\"b c\"d e",
      u"prog \\\\\\\\\"x y\"",
      u"prog \"unclosed group",
      u"prog trailing\\\\",
      u"\"unclosed program name",
  };
  for (const std::u16string& line : lines) {
    EXPECT_EQ(SplitCommandLine(line), SystemSplit(line)) << std::string(line.begin(), line.end());
  }
}

TEST(CommandLineTest, AgreesWithTheSystemOnRandomLines) {
  const std::u16string alphabet = u"a \t\\\"中";
  std::mt19937 random(20);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 14);
  int differing = 0;
  for (int round = 0; round < 20000; ++round) {
    std::u16string line = u"prog ";
    for (int n = length(random); n > 0; --n) line += alphabet[pick(random)];
    if (SplitCommandLine(line) != SystemSplit(line) && ++differing <= 5) {
      ADD_FAILURE() << "differs on: " << std::string(line.begin(), line.end());
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace numbrel::cli
