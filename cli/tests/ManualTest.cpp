// Holds the program to its manual: the options, functions, error messages and protocol replies
// the manual documents are exactly those of the program.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "cli/JsonProtocol.h"
#include "cli/ManualText.h"
#include "cli/Options.h"
#include "common/Unicode.h"
#include "engine/EvalError.h"
#include "engine/Lexical.h"
#include "engine/Rewrite.h"
#include "functions/Functions.h"

namespace numbrel::cli {
namespace {

using Spelling = std::tuple<char, std::string, bool>;

// The engine's names are UTF-16 and the manual's UTF-8, so they are compared as UTF-8. The set
// makes the order of the tables irrelevant.
std::set<std::string> Utf8Set(std::span<const std::u16string_view> names) {
  std::set<std::string> result;
  for (const std::u16string_view name : names) result.insert(ToUtf8(name));
  return result;
}

// Splits a list of words separated by single spaces.
std::vector<std::string> Words(std::string_view list) {
  std::vector<std::string> words;
  while (!list.empty()) {
    // At the last word find gives npos, so substr takes the rest and the list becomes empty, which
    // ends the loop. An empty list gives no words; two spaces in a row would give an empty word.
    const std::size_t space = list.find(' ');
    words.emplace_back(list.substr(0, space));
    list = space == std::string_view::npos ? std::string_view{} : list.substr(space + 1);
  }
  return words;
}

TEST(ManualTest, DocumentsExactlyTheOptionsTheParserAccepts) {
  std::set<Spelling> documented;
  for (const manual::OptionDoc& option : manual::Options()) {
    documented.emplace(option.Short, option.Long, option.TakesValue);
  }
  std::set<Spelling> accepted;
  for (const OptionSpelling& option : AcceptedOptions()) {
    accepted.emplace(option.Short, option.Long, option.TakesValue);
  }
  // Comparing whole sets catches both an option the manual lacks and one the parser does not
  // accept, as well as a wrong short form or a wrong need for a value.
  EXPECT_EQ(documented, accepted);
}

TEST(ManualTest, HelpShowsEveryOptionTheParserAccepts) {
  const std::string help(manual::HelpText());
  for (const OptionSpelling& option : AcceptedOptions()) {
    std::string shown = "--" + std::string(option.Long);
    // A Short of NUL means the option has a long form only. With one, the text sought is like "-e,
    // --expression".
    if (option.Short != '\0') shown = std::string{'-', option.Short} + ", " + shown;
    SCOPED_TRACE(shown);
    // The two leading spaces tie the match to the start of an entry: a long form after "-e, " has
    // one space before it, so an entry with an undocumented short form does not match.
    EXPECT_NE(help.find("  " + shown), std::string::npos);
  }
}

TEST(ManualTest, DocumentsExactlyTheFunctionsAndAliasesOfTheEngine) {
  std::set<std::string> names;
  std::set<std::string> aliases;
  for (const manual::FunctionDoc& function : manual::Functions()) {
    SCOPED_TRACE(function.Name);
    // The set would silently merge a function documented twice, so the result of emplace is
    // checked.
    EXPECT_TRUE(names.emplace(function.Name).second) << "documented twice";
    for (const std::string& alias : Words(function.Aliases)) {
      // The alias must lead to the very function it is listed under; the set comparison below
      // would not notice it under another.
      EXPECT_EQ(ToUtf8(NameReplacementOf(FromUtf8(alias))), function.Name) << alias;
      aliases.insert(alias);
    }
  }
  EXPECT_EQ(names, Utf8Set(FunctionNames));
  EXPECT_EQ(aliases, Utf8Set(FunctionAliases));
}

// A function of one argument given a list is not applied, so the list keeps the value of its
// last item; a function of a list computes something else from (5,2,3), or refuses it.
TEST(ManualTest, DocumentsWhichFunctionsTakeOneArgumentAndWhichAList) {
  EngineState engine(&StandardFunctions());
  for (const manual::FunctionDoc& function : manual::Functions()) {
    SCOPED_TRACE(function.Name);
    std::string line = std::string(function.Name) + "(5,2,3)";
    const std::string result = engine.GetExpressionValue(line);
    // An error counts as applied, since a list function may refuse these values. A list function
    // that gave a plain 3 for (5,2,3) would be taken for one of one argument.
    const bool applied = engine.ErrorCaptured() || result != "3";
    EXPECT_EQ(applied, function.Arguments != "(x)") << result;
  }
}

TEST(ManualTest, DocumentsTheTenErrorMessagesOfTheEngine) {
  // Asserted because the loop indexes the manual's table by engine code.
  ASSERT_EQ(manual::Errors().size(), EvalErrorCodeCount);
  for (std::size_t code = 0; code < EvalErrorCodeCount; ++code) {
    const manual::ErrorDoc& error = manual::Errors()[code];
    EXPECT_EQ(error.Code, static_cast<int>(code));
    EXPECT_EQ(error.Message, ToUtf8(EvalErrorMessages[code])) << "code " << code;
  }
}

TEST(ManualTest, ProtocolRepliesAreThoseOfTheProgram) {
  // One engine and one session answer all the exchanges in the manual's order, so a reply can
  // depend on what earlier requests left behind.
  EngineState engine(&StandardFunctions());
  JsonSession session(engine);
  // Without this an empty list would pass with nothing compared.
  ASSERT_FALSE(manual::Exchanges().empty());
  for (const manual::ExchangeDoc& exchange : manual::Exchanges()) {
    SCOPED_TRACE(exchange.Request);
    EXPECT_EQ(session.Respond(exchange.Request), exchange.Reply);
  }
}

}  // namespace
}  // namespace numbrel::cli
